/*
 * Checks the bookkeeping of lock-ons: eight slots, each with a target's serial, a fired flag and a
 * timer, beside a Previous entry that remembers the target a slot last let go. TryLock takes a
 * serial, fills the lowest empty slot and starts it at 300, and Tick counts it down. A lock ends
 * by expiry, ReleaseSlot, ReleaseAll or Remove, and its target then moves to Previous, where
 * AnyLockedAlive can still find it. Targets are matched by serial against the shared Enemies list,
 * so the tests fill that list first. An empty slot holds -1.
 */
#include "player/lockonsystem.h"

#include "player/lockedmarker.h"
#include "shell/mainformframe.h"
#include "tests/player/lockonkit.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using LockOnSystem = lockonkit::ListsFixture;

// Locks until refused; the number of locks taken.
int LockUntilRefused(tlockonsystem& lockon, std::int32_t serial) {
    // A successful lock answers the enemy's index, and 0 is a valid index, so only a negative
    // answer ends the loop. It does end, because eight slots are the upper limit.
    int n = 0;
    while (lockon.TryLock(serial) >= 0) ++n;
    return n;
}

} // namespace

TEST_F(LockOnSystem, NewSystemHasEmptySlots) {
    tlockonsystem lockon;
    EXPECT_EQ(lockon.AllOnOne, 0);
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(lockon.Slots[k].Target, -1);
        EXPECT_EQ(lockon.Slots[k].Fired, 0);
        EXPECT_EQ(lockon.Slots[k].Timer, 0);
        // Previous starts at 0, unlike the -1 of an empty slot.
        EXPECT_EQ(lockon.Previous[k], 0);
    }
    EXPECT_EQ(lockon.LockCount(), 0);
    // Eight empty slots all hold the same -1, yet that does not count as a shared target.
    EXPECT_FALSE(lockon.AllSameTarget());
    EXPECT_FALSE(lockon.FullAndUnfired());
    EXPECT_EQ(lockon.AnyLockedAlive(), -1);
}

// An enemy takes one lock for each started 40 hit points, up to eight. So 40 gives 1, 41 gives 2,
// 280 gives 7 and 281 gives 8; 9600 would give 240 but stops at 8. Zero or less gives none.
TEST_F(LockOnSystem, LocksAnEnemyTakesGrowWithItsHitPoints) {
    const struct {
        std::int32_t hp;
        int locks;
    } cases[] = {{-5, 0}, {0, 0}, {1, 1}, {5, 1}, {40, 1}, {41, 2}, {80, 2}, {81, 3}, {280, 7}, {281, 8}, {9600, 8}};
    for (const auto& c : cases) {
        Enemies->FreeAll();
        // Puts the tested enemy at index 1, so its hit points must be looked up by serial and not
        // taken from the head of the list.
        AddEnemy(1000); // another enemy ahead of it in the list
        const tenemy* e = AddEnemy(c.hp);
        tlockonsystem lockon;
        EXPECT_EQ(LockUntilRefused(lockon, e->Serial), c.locks) << "hit points " << c.hp;
        EXPECT_EQ(lockon.CountOn(e->Serial), c.locks);
        EXPECT_EQ(lockon.LockCount(), c.locks);
    }
}

TEST_F(LockOnSystem, TryLockFillsTheLowestEmptySlotAndAnswersTheEnemyIndex) {
    tenemy* a = AddEnemy(5);
    tenemy* b = AddEnemy(5);
    tenemy* c = AddEnemy(5);
    tlockonsystem lockon;
    // The answer is the index in Enemies, not the slot: b is second in the list but goes into slot
    // 0.
    EXPECT_EQ(lockon.TryLock(b->Serial), 1);
    EXPECT_EQ(lockon.TryLock(a->Serial), 0);
    EXPECT_EQ(lockon.Slots[0].Target, b->Serial);
    EXPECT_EQ(lockon.Slots[1].Target, a->Serial);
    EXPECT_EQ(lockon.Slots[0].Timer, 300);
    // A second lock on a 5-point enemy is refused while the first holds.
    EXPECT_EQ(lockon.TryLock(b->Serial), -1);
    // A freed low slot is taken first, and a new lock clears its Fired flag.
    lockon.Slots[0].Fired = 1;
    // Releasing a slot leaves its fired flag standing; the flag is cleared only when the next lock
    // takes the slot.
    lockon.ReleaseSlot(0);
    EXPECT_EQ(lockon.Slots[0].Fired, 1);
    EXPECT_EQ(lockon.TryLock(c->Serial), 2);
    EXPECT_EQ(lockon.Slots[0].Target, c->Serial);
    EXPECT_EQ(lockon.Slots[0].Fired, 0);
    EXPECT_TRUE(lockon.IsLocked(a->Serial));
    EXPECT_FALSE(lockon.IsLocked(b->Serial));
}

TEST_F(LockOnSystem, NinthTargetAndUnknownSerialAreRefused) {
    std::vector<tenemy*> enemies;
    for (int i = 0; i < 9; ++i) enemies.push_back(AddEnemy(10));
    tlockonsystem lockon;
    // A serial that matches no enemy in the list is refused before any slot is touched.
    EXPECT_EQ(lockon.TryLock(enemies[0]->Serial + 100000), -1);
    EXPECT_EQ(lockon.LockCount(), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lockon.TryLock(enemies[i]->Serial), i);
    const auto before = lockon.Slots;
    // With 10 hit points this enemy could take one lock, so the refusal comes from the full slots
    // alone.
    EXPECT_EQ(lockon.TryLock(enemies[8]->Serial), -1);
    EXPECT_FALSE(lockon.IsLocked(enemies[8]->Serial));
    for (int k = 0; k < 8; ++k) EXPECT_EQ(lockon.Slots[k].Target, before[k].Target);
    EXPECT_EQ(lockon.LockCount(), 8);
    EXPECT_FALSE(lockon.AllSameTarget());
}

TEST_F(LockOnSystem, DyingTargetFreesItsSlotsAndKeepsFired) {
    tenemy* big = AddEnemy(100);
    tenemy* small = AddEnemy(10);
    tlockonsystem lockon;
    // The locks interleave, so big holds slots 0 and 2 with small between them. Remove must go
    // through all slots and not stop at the first match.
    lockon.TryLock(big->Serial);
    lockon.TryLock(small->Serial);
    lockon.TryLock(big->Serial);
    lockon.Slots[2].Fired = 1;
    lockon.Remove(big->Serial);
    EXPECT_EQ(lockon.Slots[0].Target, -1);
    EXPECT_EQ(lockon.Slots[2].Target, -1);
    EXPECT_EQ(lockon.Previous[0], big->Serial);
    EXPECT_EQ(lockon.Previous[2], big->Serial);
    EXPECT_EQ(lockon.Slots[2].Fired, 1);
    EXPECT_EQ(lockon.Slots[1].Target, small->Serial);
    // Slot 1 was not released, so its Previous entry keeps the starting 0.
    EXPECT_EQ(lockon.Previous[1], 0);
    EXPECT_EQ(lockon.LockCount(), 1);
    // The freed slot takes the next lock.
    tenemy* next = AddEnemy(10);
    // Remove frees slots but leaves Enemies alone: big and small are still listed, which makes the
    // new enemy index 2.
    EXPECT_EQ(lockon.TryLock(next->Serial), 2);
    EXPECT_EQ(lockon.Slots[0].Target, next->Serial);
}

TEST_F(LockOnSystem, ReleaseAllKeepsTargetsInPreviousAndForgetsOlderOnes) {
    tenemy* a = AddEnemy(10);
    tenemy* b = AddEnemy(10);
    tlockonsystem lockon;
    lockon.TryLock(a->Serial);
    lockon.TryLock(b->Serial);
    lockon.ReleaseSlot(1); // Previous[1] := b
    lockon.Slots[0].Fired = 1;
    // Every slot's target is copied to Previous, empty ones included, so slot 1's -1 overwrites b.
    // Unlike ReleaseSlot, this also clears the fired flags.
    lockon.ReleaseAll();
    EXPECT_EQ(lockon.LockCount(), 0);
    EXPECT_EQ(lockon.Previous[0], a->Serial);
    EXPECT_EQ(lockon.Previous[1], -1); // the empty slot's older target is forgotten
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(lockon.Slots[k].Target, -1);
        EXPECT_EQ(lockon.Slots[k].Fired, 0);
    }
    // a is still alive, found through Previous.
    EXPECT_EQ(lockon.AnyLockedAlive(), a->Serial);
}

TEST_F(LockOnSystem, AnyLockedAliveTakesTheLastLivingSlot) {
    tenemy* a = AddEnemy(10);
    tenemy* b = AddEnemy(10);
    tenemy* c = AddEnemy(10);
    tlockonsystem lockon;
    lockon.TryLock(a->Serial);
    lockon.TryLock(b->Serial);
    lockon.TryLock(c->Serial);
    // All three are alive, and c wins because it sits in the highest slot, 2.
    EXPECT_EQ(lockon.AnyLockedAlive(), c->Serial);
    c->HitPoints = 0; // HP, not State, decides
    EXPECT_EQ(lockon.AnyLockedAlive(), b->Serial);
    // A dying state with hit points left still counts as living here.
    b->State = tsprite::Dying;
    EXPECT_EQ(lockon.AnyLockedAlive(), b->Serial);
}

TEST_F(LockOnSystem, AnyLockedAliveStopsAtTheFirstMatchOfASlot) {
    // Slot 0 holds a dead-by-HP enemy and keeps a living one in Previous; the search meets the
    // dead one first and the slot contributes nothing.
    tenemy* dead = AddEnemy(10);
    // Added second, so the dead enemy is at index 0, which the FreeAndDelete(0) further down
    // relies on.
    tenemy* alive = AddEnemy(10);
    tlockonsystem lockon;
    lockon.TryLock(alive->Serial);
    lockon.ReleaseSlot(0); // Previous[0] := alive
    lockon.TryLock(dead->Serial);
    dead->HitPoints = 0;
    EXPECT_EQ(lockon.Slots[0].Target, dead->Serial);
    EXPECT_EQ(lockon.Previous[0], alive->Serial);
    EXPECT_EQ(lockon.AnyLockedAlive(), -1);
    // With the dead enemy gone from the list the search reaches the living one.
    Enemies->FreeAndDelete(0);
    EXPECT_EQ(lockon.AnyLockedAlive(), alive->Serial);
}

TEST_F(LockOnSystem, EightLocksOnOneEnemy) {
    tenemy* boss = AddEnemy(9600);
    tlockonsystem lockon;
    // Every answer is 0 because that is the boss's index in the list; it does not mean a failure.
    for (int k = 0; k < 7; ++k) ASSERT_EQ(lockon.TryLock(boss->Serial), 0);
    EXPECT_FALSE(lockon.AllSameTarget());
    EXPECT_FALSE(lockon.FullAndUnfired());
    ASSERT_EQ(lockon.TryLock(boss->Serial), 0);
    EXPECT_TRUE(lockon.FullAndUnfired());
    // AllOnOne is written by AllSameTarget, not by TryLock or FullAndUnfired. It reads 0 with all
    // eight locks in place and holds the serial only after that call.
    EXPECT_EQ(lockon.AllOnOne, 0);
    EXPECT_TRUE(lockon.AllSameTarget());
    EXPECT_EQ(lockon.AllOnOne, boss->Serial);
}

// Only slots 1 to 7 are looked at. A fired or even empty slot 0 changes nothing, while a fired
// slot 5 or an empty slot 7 makes the answer false.
TEST_F(LockOnSystem, FullAndUnfiredIgnoresSlotZero) {
    std::vector<tenemy*> e;
    for (int i = 0; i < 8; ++i) e.push_back(AddEnemy(10));
    tlockonsystem lockon;
    for (int i = 0; i < 8; ++i) lockon.TryLock(e[i]->Serial);
    lockon.Slots[0].Fired = 1;
    EXPECT_TRUE(lockon.FullAndUnfired());
    lockon.ReleaseSlot(0);
    EXPECT_TRUE(lockon.FullAndUnfired());
    EXPECT_FALSE(lockon.AllSameTarget());
    lockon.Slots[5].Fired = 1;
    EXPECT_FALSE(lockon.FullAndUnfired());
    lockon.Slots[5].Fired = 0;
    lockon.ReleaseSlot(7);
    EXPECT_FALSE(lockon.FullAndUnfired());
}

TEST_F(LockOnSystem, ReleaseSlotOutsideTheSlotsChangesNothing) {
    tenemy* a = AddEnemy(10);
    tlockonsystem lockon;
    lockon.TryLock(a->Serial);
    // The values just below and just above the valid range 0 to 7, and one far outside. Previous
    // must stay untouched as well, not only the slot.
    for (std::int32_t slot : {-1, 8, 100}) {
        lockon.ReleaseSlot(slot);
        EXPECT_EQ(lockon.Slots[0].Target, a->Serial);
        EXPECT_EQ(lockon.Previous[0], 0);
    }
    lockon.ReleaseSlot(0);
    EXPECT_EQ(lockon.Previous[0], a->Serial);
}

TEST_F(LockOnSystem, LockExpiresInItsThreeHundredthTickWithItsMarker) {
    tenemy* a = AddEnemy(10);
    tenemy* b = AddEnemy(10);
    tlockonsystem lockon;
    lockon.TryLock(a->Serial);
    // The marker of b stands first in the list, so expiry has to pick the marker by its target's
    // serial and not by position.
    Effects->Add(Make<tlockedmarker>(b->Serial));
    tlockedmarker* marker = Effects->Add(Make<tlockedmarker>(a->Serial));
    Effects->Add(Make<tlockedmarker>(a->Serial)); // a second marker on the same enemy stays
    lockon.Slots[0].Fired = 1;
    // 299 ticks bring the timer from 300 down to 1, and the next one releases the lock.
    for (int t = 1; t < 300; ++t) lockon.Tick();
    ASSERT_EQ(lockon.Slots[0].Target, a->Serial);
    EXPECT_EQ(lockon.Slots[0].Timer, 1);
    // A lock made later runs on its own clock.
    lockon.TryLock(b->Serial);
    lockon.Tick();
    EXPECT_EQ(lockon.Slots[0].Target, -1);
    EXPECT_EQ(lockon.Previous[0], a->Serial);
    EXPECT_EQ(lockon.Slots[0].Fired, 1);
    // Slot 1 was filled just before this tick and has lost only one count from its 300.
    EXPECT_EQ(lockon.Slots[1].Timer, 299);
    ASSERT_EQ(Effects->Count(), 2);
    // The pointer serves only as a value to search for. Of the three markers, the first one on the
    // expired target is taken out and the other two keep their order.
    EXPECT_EQ(Effects->IndexOf(marker), -1);
    EXPECT_EQ(static_cast<tlockedmarker*>(Effects->Items(0))->TargetSerial, b->Serial);
    EXPECT_EQ(static_cast<tlockedmarker*>(Effects->Items(1))->TargetSerial, a->Serial);
    EXPECT_EQ(Effects->TakenOutCount(), 1);
}

TEST_F(LockOnSystem, TargetZeroNeverTimesOut) {
    tlockonsystem lockon;
    // A target of 0 is not the empty value -1, yet Tick passes it over: the timer still reads 5
    // after a thousand ticks.
    lockon.Slots[3].Target = 0;
    lockon.Slots[3].Timer = 5;
    for (int t = 0; t < 1000; ++t) lockon.Tick();
    EXPECT_EQ(lockon.Slots[3].Target, 0);
    EXPECT_EQ(lockon.Slots[3].Timer, 5);
}

TEST_F(LockOnSystem, FrozenFramesDoNotCountAndDeadEnemiesAreReleased) {
    Tmainformstate form;
    tlockonsystem lockon;
    // The form works on this local object through a pointer, so its effect on the slots can be
    // read directly.
    form.LockOn = &lockon;
    tenemy* e = AddEnemy(10);
    lockon.TryLock(e->Serial);
    // Each unfrozen UpdateTimers gives the lock one tick, which leaves its timer at 1.
    for (int t = 0; t < 299; ++t) form.UpdateTimers();
    form.Freeze = 51; // fifty frozen frames, then the freeze's last count-down runs the frame
    // Fifty calls take Freeze from 51 to 1 without a tick for the lock. The next call brings it to
    // 0 and runs the frame, which is the lock's three hundredth tick.
    for (int t = 0; t < 50; ++t) form.UpdateTimers();
    EXPECT_EQ(lockon.Slots[0].Target, e->Serial);
    form.UpdateTimers();
    EXPECT_EQ(lockon.Slots[0].Target, -1);
    // The frame routine's removal of a dead enemy reaches Remove.
    tenemy* f = AddEnemy(10);
    // The expiry above left slot 0 empty, so this lock lands there again.
    lockon.TryLock(f->Serial);
    Tmainformframe frame;
    frame.LockOn = &lockon;
    frame.LockOnRemove(f->Serial);
    EXPECT_EQ(lockon.Slots[0].Target, -1);
    // The newly released target replaces the earlier one, as each slot remembers a single target.
    EXPECT_EQ(lockon.Previous[0], f->Serial);
}
