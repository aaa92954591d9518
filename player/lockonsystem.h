// The eight lock-on slots of the homing lasers. Targets are held by Serial and looked up in Enemies.
#pragma once
#include <array>
#include <cstdint>

struct LockSlot {
    std::uint8_t Fired = 0;    // a laser has been launched for this lock
    std::int32_t Target = -1;  // Serial of the locked enemy, -1 when empty
    std::int32_t Timer = 0;    // frames the lock has left
};

class tlockonsystem {
public:
    static constexpr std::int32_t kSlots = 8;
    static constexpr std::int32_t kLockTime = 300;
    // Hit points an enemy needs for each further lock on it.
    static constexpr std::int32_t kHitPointsPerLock = 40;

    tlockonsystem() = default;

    bool IsLocked(std::int32_t serial) const;
    // Serial of a living enemy that some slot holds or held (the last such slot wins), else -1.
    std::int32_t AnyLockedAlive() const;
    std::int32_t LockCount() const;
    void ReleaseAll();
    // Counts down the locks of one unfrozen frame; a lock that runs out takes its marker out of Effects.
    void Tick();
    // Slot 0 holds a target and every other slot holds the same; then AllOnOne := that target.
    bool AllSameTarget();
    // Slots 1..7 all hold a target and none of them is fired; slot 0 is not looked at.
    bool FullAndUnfired() const;
    std::int32_t CountOn(std::int32_t serial) const;
    // Locks the enemy in the first empty slot; its index in Enemies, or -1 when refused.
    std::int32_t TryLock(std::int32_t serial);
    // Releases every slot holding serial (a dead enemy leaving Enemies).
    void Remove(std::int32_t serial);
    // Releases one slot; an index outside 0..7 is ignored.
    void ReleaseSlot(std::int32_t slot);

    // Fields in declared order.
    std::int32_t AllOnOne = 0;
    std::array<std::int32_t, kSlots> Previous{};
    std::array<LockSlot, kSlots> Slots{};
};
