/*
 * Advances the counters, cooldowns, blinking, camera and fog colour of a running game by one
 * frame, and frees the sprites when a scene is cleared. UpdateTimers does the stepping, and a
 * running freeze stops everything in it but the freeze counter itself. Several operations it calls
 * are empty virtual functions here, which the form can override.
 */
#include "shell/mainformstate.h"

#include "player/lockonsystem.h"
#include "sprites/spritelist.h"
#include "support/numeric.h"

#include <algorithm>
#include <cmath>

namespace {


// Counting in unsigned arithmetic makes the wrap after 2147483647 defined, where a signed
// increment would not be.
std::int32_t Next(std::int32_t n) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(n) + 1u); }

// One camera value eased towards its target: 0.5 % of the distance, at most 0.01 a frame.
void Ease(float& current, float target) {
    if (current == target) return;
    const ext d = std::fabs(static_cast<ext>(target) - current);
    // The cap applies from a distance of 2 upwards: a distance of 4 would give 0.02 and is held to
    // 0.01, while a distance of 1 gives 0.005.
    const float step = Single(std::min(d * 0.005L, 0.01L));
    if (d <= step)
        current = target;
    else if (target > current)
        current = Single(current + static_cast<ext>(step));
    else
        current = Single(current - static_cast<ext>(step));
}

// One colour byte a unit towards its target.
std::uint32_t StepByte(std::uint32_t current, std::uint32_t target) {
    // Both tests add instead of subtracting, since the unsigned values would wrap below zero. From
    // 10 to 13 the results are 11, 12 and 13.
    if (current + 1 >= target && current <= target + 1) return target;
    return current < target ? current + 1 : current - 1;
}

} // namespace

void Tmainformstate::SetupScene(std::int32_t, std::int32_t) {}
void Tmainformstate::LockOnTick() {
    if (LockOn) LockOn->Tick();
}
void Tmainformstate::SetFogColorRenderState(std::uint32_t) {}
void Tmainformstate::LoadKeyConfig() {}

void Tmainformstate::ClearAllSprites() {
    // A list that does not exist yet is skipped. Pointers to members held elsewhere, such as the
    // frame's Player, are not cleared here.
    for (tspritelist* list : {PlayerList.get(), PlayerWeapons.get(), Effects.get(), LowEffects.get(),
                              FarBackground.get(), NearBackground.get(), Overlay.get(), Enemies.get(),
                              EnemyBullets.get()})
        if (list) list->FreeAll();
}

void Tmainformstate::UpdateTimers() {
    if (Freeze > 0) --Freeze;
    // The count falls before the test, so the step that brings Freeze from 1 to 0 already runs the
    // timers. A freeze of 42 set later in a frame holds the next 41.
    if (Freeze > 0) return;

    SceneFrame = Next(SceneFrame);
    FrameCount = Next(FrameCount);

    if (ShotReloadCooldown > 0) --ShotReloadCooldown;
    if (RayReloadCooldown > 0) --RayReloadCooldown;
    if (PurgeCooldown > 0) --PurgeCooldown;

    if (ReturnCountdown > 0) {
        --ReturnCountdown;
        if (ReturnCountdown == 0) {
            // Reached once, as the countdown hits zero. Without credits the flag makes GameTick
            // start counting towards the next demo in this same frame.
            if (Credits > 0)
                SetupScene(-3, 0);
            else
                WaitForNextDemo = 1;
        }
    }

    // The difference is taken in 64 bits so that it cannot overflow.
    if (BladeCharged && static_cast<std::int64_t>(FrameCount) - LastSwordFrame >= 120) BladeCharged = 0;

    LockOnTick();

    if (BlinkDirection == 0) {
        // The value swings between 0.25 and 1, about 75 frames each way; the first rise starts
        // from 0.
        BlinkAlpha = Single(BlinkAlpha + 0.01L);
        if (BlinkAlpha >= 1.0f) {
            BlinkAlpha = 1.0f;
            BlinkDirection = 1;
        }
    } else if (BlinkDirection == 1) {
        BlinkAlpha = Single(BlinkAlpha - 0.01L);
        if (BlinkAlpha <= 0.25f) {
            BlinkAlpha = 0.25f;
            BlinkDirection = 0;
        }
    }

    // Each value against its counterpart by meaning; the two records are declared in different orders.
    Ease(Camera.AngleX, CameraTarget.AngleX);
    Ease(Camera.AngleY, CameraTarget.AngleY);
    Ease(Camera.AngleZ, CameraTarget.AngleZ);
    Ease(Camera.OffsetX, CameraTarget.OffsetX);
    Ease(Camera.OffsetY, CameraTarget.OffsetY);
    Ease(Camera.OffsetZ, CameraTarget.OffsetZ);

    if (FogColor != FogColorTarget) {
        // The top byte is carried over and not stepped, so FogColor and its target must share it
        // for the comparison above ever to become equal.
        std::uint32_t colour = FogColor & 0xFF000000u;
        for (const int shift : {16, 8, 0}) {
            const std::uint32_t c = (FogColor >> shift) & 0xFFu, t = (FogColorTarget >> shift) & 0xFFu;
            colour |= StepByte(c, t) << shift;
        }
        FogColor = colour;
        SetFogColorRenderState(FogColor & 0x00FFFFFFu);
    }
}

void Tmainformstate::EndGame() {}
void Tmainformstate::ShowBattleReport(std::int32_t) {}
