// The homing laser: flies out sideways, brakes, then homes on its target (by Serial), leaving a
// 48-point trail.
#pragma once
#include "sheets/bitmapcontroler.h"
#include "sprites/sprite.h"

#include <array>
#include <cstdint>

class tlockonlaser : public tsprite {
public:
    static constexpr std::int32_t kTrailLength = 48;

    // targetKind 0 looks the target up in Enemies, 1 in PlayerList; slotIndex -1 releases no slot.
    tlockonlaser(std::int32_t x, std::int32_t y, float z, std::int32_t targetSerial, std::int32_t slotIndex,
                 std::int32_t targetKind);

    void Kill() override;
    void Draw() override;
    void Move() override;

    // Fields in declared order.
    std::int32_t FlightPhase = 0; // 0 launch (braking), 1 homing
    std::uint8_t DampedStart = 0;
    std::int32_t TargetKind = 0;
    std::int32_t SlotIndex = 0;
    std::int32_t Multiplier = 0; // score multiplier of a kill, set by the creator
    std::int32_t TargetSerial = 0;
    std::array<TPoint, kTrailLength> Trail{}; // Trail[0] is the newest
    std::array<std::uint32_t, kTrailLength> TrailColours{};

protected:
    void Create() override;

    // The point-i colour (A, R, G, B) of each kind of trail, a = Round(255 i / 47).
    enum class ttrailtint { Blue, Green, Red };
    void ResetTrail(ttrailtint tint);
    // The member of the target's list with TargetSerial: the first in any state, or the first alive.
    tsprite* FindTarget(bool aliveOnly) const;
    // The sideways launch: three draws, away from the target vertically.
    TFloatPoint LaunchVelocity(const tsprite& target) const;
    // The flare of a hit at the rounded position.
    void HitFlare();
    // Sixteen 3D sparks along the velocity.
    void HitSparks();
    // A dot for every trail point up to the first repeated one.
    void TrailSparks();

private:
    std::int32_t launchX_ = 0;
    std::int32_t launchY_ = 0;
    float launchZ_ = 0.0f;
};
