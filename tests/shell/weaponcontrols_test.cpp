// Reload, shot volleys, laser launch, blade swing and the neutral check.
#include "shell/weaponcontrols.h"

#include "player/lockonlaser.h"
#include "player/lockonlaser8lock.h"
#include "player/lockedmarker.h"
#include "player/magazine.h"
#include "player/playershot.h"
#include "player/sword.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/pointparticle.h"
#include "sprites/shockwave2d.h"
#include "tests/shell/controlkit.h"

namespace {

using namespace controlkit;
using WeaponControlsTest = ControlFixture;

// The shot button alone; every other action keeps its default.
tactionstates Shot() {
    tactionstates a;
    a.shot = true;
    return a;
}

// Thirteen frames cover four volleys, at frames 0, 4, 8 and 12. They use 1 + 3 + 2 + 3 = 9 rounds,
// which leaves 503 of 512.
TEST_F(WeaponControlsTest, AHeldShotFiresOneThreeTwoThreeVolleysFourFramesApart) {
    const tframeinput in = Input(0, 0, Shot());
    std::vector<int> shotsPerFrame;
    for (int f = 0; f < 13; ++f) {
        // Nothing removes shots during the test, so the growth of the list over one call is the
        // size of that volley.
        const int before = CountOf<tplayershot>(*PlayerWeapons);
        WeaponControls(form, *ship, in);
        shotsPerFrame.push_back(CountOf<tplayershot>(*PlayerWeapons) - before);
        // The controls take the time from FrameCount and do not advance it, so the test has to;
        // otherwise no second volley would come due.
        form.FrameCount += 1;
    }
    EXPECT_EQ(shotsPerFrame, (std::vector<int>{1, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 3}));
    EXPECT_EQ(form.ShotAmmo, 512 - 9);
    EXPECT_EQ(form.ShotCount, 4);
    EXPECT_EQ(CountOf<tpointparticle>(*LowEffects), 4); // one case per volley
    EXPECT_TRUE(HasPlayed("playershot"));

    // Positions: single at (x, y + 4), the pair at x -/+ 8.
    const auto shots = MembersOf<tplayershot>(*PlayerWeapons);
    // In order of creation, shot 0 is the single one, 1 to 3 are the first triple, 4 and 5 the
    // pair, and 6 to 8 the second triple. With the ship at x 180 the pair lands on 172 and 188.
    EXPECT_EQ(shots[0]->RoundX(), 180);
    EXPECT_EQ(shots[0]->RoundY(), 404);
    EXPECT_EQ(shots[4]->RoundX(), 172);
    EXPECT_EQ(shots[5]->RoundX(), 188);
    EXPECT_FLOAT_EQ(shots[0]->Velocity.Y, -14.0f);
    EXPECT_LT(shots[2]->Velocity.X, 0.0f); // turned by -12
    EXPECT_GT(shots[3]->Velocity.X, 0.0f); // turned by +12

    // Releasing the button ends the press: the next volley is a single shot again.
    WeaponControls(form, *ship, Input(0, 0, {}));
    // ShotCount picks the size of the next volley, so returning it to 0 restarts the 1, 3, 2, 3
    // sequence.
    EXPECT_EQ(form.ShotCount, 0);
    EXPECT_EQ(form.PrevButtons[kShot], 0);
}

TEST_F(WeaponControlsTest, AFrameCountBehindTheLastShotFiresAtOnce) {
    // Here the frames since the last shot come to -100. A plain wait for a difference of 4 would
    // hold fire for another 104 frames, so a last shot that lies in the future must not block.
    form.LastShotFrame = form.FrameCount + 100; // after a restart
    WeaponControls(form, *ship, Input(0, 0, Shot()));
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 1);
}

TEST_F(WeaponControlsTest, TheLastVolleyFiresAllItsShots) {
    // One round is left but a volley of three is due. The volley is not cut short, and the
    // ammunition stops at 0 and does not fall to -2.
    form.ShotAmmo = 1;
    form.ShotCount = 1; // three shots due
    // Marks the button as already held, so this call continues the press at its second volley and
    // does not start a new one.
    form.PrevButtons[kShot] = 1;
    WeaponControls(form, *ship, Input(0, 0, Shot()));
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 3);
    EXPECT_EQ(form.ShotAmmo, 0);
    // The sound comes with the volley that empties the magazine, not only with a later press on an
    // empty one.
    EXPECT_TRUE(HasPlayed("dryfire0"));
}

TEST_F(WeaponControlsTest, ShotOutcomesByState) {
    struct Case {
        const char* name;
        std::int32_t ammo, shotCooldown, rayCooldown;
        bool bladeOnly, prevShot;
        int shots;
        const char* sound; // nullptr: none
    };
    // An empty magazine clicks only on a fresh press, while the blade-only state answers even a
    // held button. FrameCount and LastShotFrame are not reset between rows, and the only row that
    // fires stands last.
    const Case cases[] = {
        {"cooldown", 512, 10, 0, false, false, 0, nullptr},
        {"ray cooldown", 512, 0, 10, false, false, 0, nullptr},
        {"empty, fresh press", 0, 0, 0, false, false, 0, "dryfire0"},
        {"empty, held", 0, 0, 0, false, true, 0, nullptr},
        {"blade only", 512, 0, 0, true, true, 0, "noammo"},
        {"fires", 512, 0, 0, false, false, 1, "playershot"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sounds and shots of the previous row would otherwise be counted again, since both checks
        // look at totals.
        ResetSounds();
        PlayerWeapons->FreeAll();
        form.ShotAmmo = c.ammo;
        form.ShotReloadCooldown = c.shotCooldown;
        form.RayReloadCooldown = c.rayCooldown;
        form.BladeOnly = c.bladeOnly;
        form.PrevButtons[kShot] = c.prevShot;
        // At 0 the volley due is the single shot, which is why the firing row expects 1.
        form.ShotCount = 0;
        ShotControl(form, *ship, Shot());
        EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), c.shots);
        // The press is remembered in every outcome, also when nothing fired; the difference
        // between fresh and held depends on it.
        EXPECT_EQ(form.PrevButtons[kShot], 1);
        if (c.sound) {
            // Compares the whole list, so a second sound in the same call fails as well.
            EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
        } else {
            EXPECT_TRUE(Played().empty());
        }
    }
}

TEST_F(WeaponControlsTest, ReloadOutcomes) {
    struct Case {
        const char* name;
        bool shot, ray, blade, bladeOnly;
        std::int32_t purgeCooldown;
        std::int32_t shotAmmo, rayAmmo;  // afterwards
        std::int32_t magazines;          // in LowEffects
        std::int32_t draws;
        const char* sound;
    };
    // Both counters start at 5, so 512 or 64 marks a refill and 5 an untouched one. With both
    // buttons only the shot is reloaded. The last row presses all three buttons during a purge
    // cooldown and expects no refill, no magazine, no draw and no sound.
    const Case cases[] = {
        {"shot", true, false, false, false, 0, 512, 5, 1, 3, "reload"},
        {"ray", false, true, false, false, 0, 5, 64, 1, 3, "pump"},
        {"both: the shot first", true, true, false, false, 0, 512, 5, 1, 3, "reload"},
        {"blade only: shot", true, false, false, true, 0, 5, 5, 0, 0, nullptr},
        {"blade only: ray", false, true, false, true, 0, 5, 5, 0, 0, nullptr},
        {"cooldown", true, true, true, false, 5, 5, 5, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSounds();
        LowEffects->FreeAll();
        form.ShotAmmo = 5;
        form.RayAmmo = 5;
        // A successful reload starts a cooldown that would block the next row.
        form.ShotReloadCooldown = form.RayReloadCooldown = 0;
        form.PurgeCooldown = c.purgeCooldown;
        form.BladeOnly = c.bladeOnly;
        // Clears the press states so that each row counts as a fresh press.
        form.PrevButtons[kShot] = form.PrevButtons[kRay] = form.PrevButtons[kBlade] = 0;
        form.LastSwordFrame = form.FrameCount - 45; // a blade reload would only play "noammo"
        tactionstates a;
        a.reload = true;
        a.shot = c.shot;
        a.ray = c.ray;
        a.blade = c.blade;
        // Counts the random draws without a hook: the number that follows the reload must equal
        // the number found after the same seed and the expected draws. For 3 draws that is the
        // fourth number. One draw more or less would shift every later random result.
        Seed(3);
        ReloadControl(form, *ship, a);
        const double next = Random();
        Seed(3);
        for (int i = 0; i < c.draws; ++i) Random();
        EXPECT_EQ(Random(), next) << "draws";
        EXPECT_EQ(form.ShotAmmo, c.shotAmmo);
        EXPECT_EQ(form.RayAmmo, c.rayAmmo);
        EXPECT_EQ(CountOf<tmagazine>(*LowEffects), c.magazines);
        if (c.sound) {
            EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
        } else {
            EXPECT_TRUE(Played().empty());
        }
        if (c.purgeCooldown > 0) {
            // The press states are refreshed while a cooldown runs.
            EXPECT_EQ(form.PrevButtons[kShot], 1);
            EXPECT_EQ(form.PrevButtons[kRay], 1);
            EXPECT_EQ(form.PrevButtons[kBlade], 1);
        }
    }
    // The shot magazine is green, the ray one red.
    LowEffects->FreeAll();
    // Starts a fresh press for the colour check. The shot cooldown is still 0 here, because the
    // loop's last row was refused and so started none.
    form.PrevButtons[kShot] = form.PrevButtons[kRay] = 0;
    form.PurgeCooldown = 0;
    form.BladeOnly = 0;
    form.ShotReloads = 0;
    tactionstates a;
    a.reload = a.shot = true;
    ReloadControl(form, *ship, a);
    EXPECT_EQ(form.ShotReloadCooldown, 60);
    EXPECT_EQ(form.ShotReloads, 1);
    const auto m = MembersOf<tmagazine>(*LowEffects);
    // Fatal on purpose, since the next lines index the first element.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]->Colour.G, 1.0f);
    EXPECT_EQ(m[0]->Colour.R, 0.0f);
}

TEST_F(WeaponControlsTest, AShotHeldThroughItsReloadResumesWithoutANewPress) {
    // With reload and shot pressed together the reload wins: the call refills and fires nothing.
    form.ShotAmmo = 0;
    tactionstates a;
    a.reload = a.shot = true;
    WeaponControls(form, *ship, Input(0, 0, a));
    EXPECT_EQ(form.ShotReloads, 1);
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 0);
    // The reload sets the cooldown to 60 and UpdateTimers takes off one per frame, so after 59
    // rounds one frame remains. Both buttons stay held all along, which must neither reload again
    // nor fire.
    for (int f = 0; f < 59; ++f) {
        form.UpdateTimers();
        form.FrameCount += 1;
        WeaponControls(form, *ship, Input(0, 0, a));
    }
    EXPECT_EQ(form.ShotReloads, 1) << "no second reload";
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 0);
    form.UpdateTimers();
    form.FrameCount += 1;
    ASSERT_EQ(form.ShotReloadCooldown, 0);
    // Only reload is released. The shot button has been down since the start, so firing now shows
    // that the reload did not use up the press.
    WeaponControls(form, *ship, Input(0, 0, Shot()));
    EXPECT_GT(CountOf<tplayershot>(*PlayerWeapons), 0);
}

TEST_F(WeaponControlsTest, BladeReloadBySinceTheLastSwing) {
    struct Case {
        const char* name;
        std::int32_t since;
        bool charged;
        std::int32_t powerTimer;
        bool swordBroken;
        const char* sound;
        int rings;
        bool purge;
    };
    // The rows sit on both sides of the limits. At 30 frames after the last swing an uncharged
    // blade recharges, at 31 and 60 it only sounds "noammo", and at 61 it purges, or recharges
    // with a ring if the power timer is running.
    const Case cases[] = {
        {"quick recharge at 30", 30, false, 0, false, "level3es", 1, false},
        {"already charged", 30, true, 0, false, "noammo", 0, false},
        {"31", 31, false, 0, false, "noammo", 0, false},
        {"60", 60, false, 0, false, "noammo", 0, false},
        {"61 in power mode", 61, false, 300, false, "level3es", 1, false},
        {"61: purge", 61, false, 0, false, "purge", 1, true},
        {"61: purge after a break", 61, false, 0, true, "purge", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSounds();
        Effects->FreeAll();
        // All three cooldowns block a reload, and the purge rows leave one behind.
        form.ShotReloadCooldown = form.RayReloadCooldown = form.PurgeCooldown = 0;
        form.Purges = 0;
        form.Shake = 0;
        form.PrevButtons[kBlade] = 0;
        // Places the last swing the given number of frames back; the rows share one FrameCount.
        form.LastSwordFrame = form.FrameCount - c.since;
        form.BladeCharged = c.charged;
        form.SwordBroken = c.swordBroken;
        ship->PowerTimer = c.powerTimer;
        ship->BladeGauge = 0;
        // Below the 120 that a purge sets, so a raised maximum can be told from the starting one.
        // The quick recharge fills the gauge up to this 70 and leaves the maximum alone.
        ship->BladeGaugeMax = 70.0f;
        tactionstates a;
        a.reload = a.blade = true;
        ReloadControl(form, *ship, a);
        EXPECT_EQ(form.PrevButtons[kBlade], 1);
        EXPECT_TRUE(HasPlayed(c.sound));
        EXPECT_EQ(CountOf<tshockwave2d>(*Effects), c.rings);
        EXPECT_EQ(form.Purges, c.purge ? 1 : 0);
        // True for the first row only, the one quick recharge. It counts as a swing in time:
        // LastSwordFrame moves to the current frame.
        if (c.since == 30 && !c.charged) {
            EXPECT_EQ(ship->BladeGauge, 70);
            EXPECT_EQ(form.BladeCharged, 1);
            EXPECT_EQ(form.LastSwordFrame, form.FrameCount);
        }
        if (c.purge) {
            EXPECT_EQ(ship->BladeGaugeMax, 120.0f);
            EXPECT_EQ(form.PurgeCooldown, 60);
            EXPECT_EQ(form.Shake, 8);
            // The purge clears the broken state, so the magazine's kind below has to be checked
            // against the row's value and not the form's.
            EXPECT_EQ(form.SwordBroken, 0);
            EXPECT_EQ(CountOf<tpointparticle>(*Effects), 32);
            EXPECT_EQ(CountOf<tfullscreenfilter>(*Effects), 1);
            const auto m = MembersOf<tmagazine>(*Effects);
            ASSERT_EQ(m.size(), 1u);
            EXPECT_EQ(m[0]->Kind, c.swordBroken ? tmagazine::PurgedAfterBreak : tmagazine::PurgedBlade);
        }
    }
}

TEST_F(WeaponControlsTest, AChargedSwingSetsTheLastSwordFrameToMinusOne) {
    // A charged swing differs from a plain one in what it leaves behind: it uses up the charge and
    // stores -1 where a plain swing stores the current frame.
    form.BladeCharged = 1;
    ship->BladeGauge = 120;
    tactionstates a;
    a.blade = true;
    BladeControl(form, *ship, a);
    EXPECT_EQ(CountOf<tsword>(*PlayerWeapons), 1);
    EXPECT_EQ(form.LastSwordFrame, -1);
    EXPECT_EQ(form.BladeCharged, 0);
    // With the frame count far past -1, reload + blade is no quick recharge but a purge.
    form.PrevButtons[kBlade] = 0;
    // The blade flag is still set from the swing, so this makes the reload and blade pair. The
    // distance is now FrameCount + 1, which is past the 60-frame limit.
    a.reload = true;
    ReloadControl(form, *ship, a);
    EXPECT_EQ(form.Purges, 1);
}

TEST_F(WeaponControlsTest, BladeSwingsAloneAndIsTakenAwayWithShot) {
    ship->BladeGauge = 120;
    tactionstates blade;
    blade.blade = true;
    BladeControl(form, *ship, blade);
    ASSERT_EQ(CountOf<tsword>(*PlayerWeapons), 1);
    EXPECT_EQ(MembersOf<tsword>(*PlayerWeapons)[0]->Kind, 0);
    EXPECT_TRUE(HasPlayed("sword"));
    // This frame is the start of the distance that the blade reload measures.
    EXPECT_EQ(form.LastSwordFrame, form.FrameCount);
    // Held: no second swing.
    BladeControl(form, *ship, blade);
    EXPECT_EQ(CountOf<tsword>(*PlayerWeapons), 1);
    // Shot added: the sword is taken away, none swings.
    tactionstates both = blade;
    both.shot = true;
    BladeControl(form, *ship, both);
    EXPECT_EQ(CountOf<tsword>(*PlayerWeapons), 0);
    // Back to 0 although the blade is still held, so once the shot is released the held blade
    // counts as a new press.
    EXPECT_EQ(form.PrevButtons[kBlade], 0);

    struct Case {
        std::int32_t powerTimer, gauge, purgeCooldown;
        int swords;
        std::int32_t kind;
    };
    // A power timer other than 0 swings with an empty gauge, 300 giving kind 1 and -1 kind 2. With
    // the timer at 0 the gauge decides, and 59 is too little. A purge cooldown of 5 stops the
    // swing even at 120.
    const Case cases[] = {{300, 0, 0, 1, 1}, {-1, 0, 0, 1, 2}, {0, 59, 0, 0, 0}, {0, 120, 5, 0, 0}};
    for (const Case& c : cases) {
        PlayerWeapons->FreeAll();
        form.PrevButtons[kBlade] = 0;
        form.PurgeCooldown = c.purgeCooldown;
        ship->PowerTimer = c.powerTimer;
        ship->BladeGauge = c.gauge;
        BladeControl(form, *ship, blade);
        const auto swords = MembersOf<tsword>(*PlayerWeapons);
        // Fatal so that the kind is never read from an empty list.
        ASSERT_EQ(static_cast<int>(swords.size()), c.swords);
        if (c.swords) {
            EXPECT_EQ(swords[0]->Kind, c.kind);
        }
        // Unlike the case with the shot added, a refused swing still records the press, so holding
        // the button does not try again by itself.
        EXPECT_EQ(form.PrevButtons[kBlade], 1);
    }
}

TEST_F(WeaponControlsTest, RayLaunch) {
    tactionstates ray;
    ray.ray = true;
    // No lock: "noammo", nothing launched.
    RayControl(form, *ship, ray);
    EXPECT_EQ(Played(), std::vector<std::string>{"noammo"});
    EXPECT_EQ(form.RayAmmo, 64);
    EXPECT_EQ(CountOf<tlockonlaser>(*PlayerWeapons), 0);

    // Five locks and three rays: the first three slots in order.
    ResetSounds();
    // The refused launch above has already recorded the press, so without this the next call would
    // count as held.
    form.PrevButtons[kRay] = 0;
    form.RayAmmo = 3;
    // Five different targets, so the launch is limited by the three rays left and the lasers must
    // not be the eight-lock kind.
    for (int k = 0; k < 5; ++k) lockOn.Slots[static_cast<std::size_t>(k)].Target = AddTarget(static_cast<float>(k));
    RayControl(form, *ship, ray);
    const auto lasers = MembersOf<tlockonlaser>(*PlayerWeapons);
    ASSERT_EQ(lasers.size(), 3u);
    for (int k = 0; k < 3; ++k) {
        // The multiplier doubles with each slot: 2, 4 and 8 here.
        EXPECT_EQ(lasers[static_cast<std::size_t>(k)]->Multiplier, 2 << k);
        EXPECT_EQ(lockOn.Slots[static_cast<std::size_t>(k)].Fired, 1);
    }
    // Slots that got no ray stay unfired; their locks are not used up by the launch.
    EXPECT_EQ(lockOn.Slots[3].Fired, 0);
    EXPECT_EQ(lockOn.Slots[4].Fired, 0);
    EXPECT_EQ(CountOf<tlockonlaser8lock>(*PlayerWeapons), 0);
    EXPECT_EQ(form.RayAmmo, 0);
    EXPECT_EQ(CountOf<tmagazine>(*LowEffects), 5);
    EXPECT_TRUE(HasPlayed("ray"));
    // Held: nothing more.
    RayControl(form, *ship, ray);
    EXPECT_EQ(CountOf<tlockonlaser>(*PlayerWeapons), 3);
}

TEST_F(WeaponControlsTest, EightLocksOnOneEnemyLaunchEightLockLasersAndRaiseTheGauge) {
    const std::int32_t target = AddTarget(3.0f);
    // All eight slots hold the same target, which is what turns the launch into eight-lock lasers.
    for (auto& slot : lockOn.Slots) slot.Target = target;
    form.Gauge = 1000;
    tactionstates ray;
    ray.ray = true;
    RayControl(form, *ship, ray);
    const auto lasers = MembersOf<tlockonlaser8lock>(*PlayerWeapons);
    ASSERT_EQ(lasers.size(), 8u);
    // The doubling goes on to the eighth slot: 2 << 7 is 256. The gauge rises by 100 and one ring
    // appears for the launch as a whole, while the ammunition pays for each laser, 64 - 8 = 56.
    EXPECT_EQ(lasers[7]->Multiplier, 256);
    EXPECT_EQ(form.Gauge, 1100);
    EXPECT_EQ(CountOf<tshockwave2d>(*Effects), 1);
    EXPECT_EQ(form.RayAmmo, 56);
}

TEST_F(WeaponControlsTest, RayOutcomesWithoutALaunch) {
    struct Case {
        const char* name;
        std::int32_t ammo;
        bool prev, bladeOnly;
        std::int32_t cooldown;
        const char* sound;
    };
    const Case cases[] = {{"empty", 0, false, false, 0, "dryfire1"},
                          {"empty, held", 0, true, false, 0, nullptr},
                          {"blade only", 64, true, true, 0, "noammo"},
                          {"cooldown", 64, false, false, 3, nullptr}};
    // One valid lock is present in every row, so a missing lock cannot be the reason that nothing
    // is launched.
    lockOn.Slots[0].Target = AddTarget();
    tactionstates ray;
    ray.ray = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ResetSounds();
        form.RayAmmo = c.ammo;
        form.PrevButtons[kRay] = c.prev;
        form.BladeOnly = c.bladeOnly;
        // The cooldown row sets the shot's reload timer, not the ray's: reloading one weapon holds
        // back the other too.
        form.ShotReloadCooldown = c.cooldown;
        RayControl(form, *ship, ray);
        EXPECT_EQ(CountOf<tlockonlaser>(*PlayerWeapons), 0);
        // The press is recorded whatever the outcome, as for the shot.
        EXPECT_EQ(form.PrevButtons[kRay], 1);
        if (c.sound) {
            EXPECT_EQ(Played(), std::vector<std::string>{c.sound});
        } else {
            EXPECT_TRUE(Played().empty());
        }
    }
}

TEST_F(WeaponControlsTest, NeutralCheck) {
    struct Case {
        bool check, shot, ray, blade;
        std::uint8_t ready;
    };
    // With the check off the result is 1 even while all three buttons are down; with it on, a
    // single held button gives 0. SpecialReady carries over between rows, so the third row also
    // shows that a 1 is overwritten.
    const Case cases[] = {{false, true, true, true, 1}, {true, false, false, false, 1}, {true, true, false, false, 0},
                          {true, false, true, false, 0}, {true, false, false, true, 0}};
    for (const Case& c : cases) {
        form.NeutralCheck = c.check;
        tactionstates a;
        a.shot = c.shot;
        a.ray = c.ray;
        a.blade = c.blade;
        NeutralCheck(form, a);
        EXPECT_EQ(form.SpecialReady, c.ready);
    }
}

TEST_F(WeaponControlsTest, AButtonNumberOutsideTheTableReadsReleased) {
    // Number 40 lies outside the table of press states, so the controls may neither read nor store
    // a state there. The shot still fires, because the action arrives through the input and not
    // through the table.
    form.Buttons.shot = 40;
    EXPECT_EQ(PrevButtonState(form, 40), 0);
    WeaponControls(form, *ship, Input(0, 0, Shot()));
    EXPECT_EQ(PrevButtonState(form, 40), 0);
    EXPECT_EQ(CountOf<tplayershot>(*PlayerWeapons), 1);
}

} // namespace
