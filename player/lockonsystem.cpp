/*
 * Hands out eight lock slots to enemies and takes them back. TryLock fills a slot, Tick ages it,
 * and Tick, Remove, ReleaseSlot and ReleaseAll empty it, each copying the old serial to Previous
 * first. AnyLockedAlive uses that copy to find enemies whose lock has already ended. Only serials
 * are stored, so an enemy can leave Enemies without leaving a dangling pointer here.
 */
#include "player/lockonsystem.h"

#include "player/lockedmarker.h"
#include "sprites/spritelist.h"

namespace {

// Index of the first member of Enemies with the serial, or -1.
std::int32_t EnemyIndex(std::int32_t serial) {
    if (!Enemies) return -1;
    for (std::int32_t i = 0; i < Enemies->Count(); ++i)
        if (Enemies->Items(i)->Serial == serial) return i;
    return -1;
}

} // namespace

bool tlockonsystem::IsLocked(std::int32_t serial) const {
    for (const LockSlot& s : Slots)
        if (s.Target == serial) return true;
    return false;
}

std::int32_t tlockonsystem::AnyLockedAlive() const {
    std::int32_t result = -1;
    if (!Enemies) return result;
    for (std::int32_t k = 0; k < kSlots; ++k) {
        const std::int32_t target = Slots[k].Target;
        const std::int32_t previous = Previous[k];
        for (std::int32_t i = 0; i < Enemies->Count(); ++i) {
            const tsprite* e = Enemies->Items(i);
            // The first enemy that matches either serial settles this slot: if it has no hit
            // points left, the search does not go on to the other serial.
            if (e->Serial != target && e->Serial != previous) continue;
            if (e->HitPoints > 0) result = e->Serial;
            break;
        }
    }
    return result;
}

std::int32_t tlockonsystem::LockCount() const {
    std::int32_t n = 0;
    for (const LockSlot& s : Slots)
        if (s.Target != -1) ++n;
    return n;
}

void tlockonsystem::ReleaseAll() {
    // An empty slot copies -1, so a second call in a row wipes the serials kept by the first.
    for (std::int32_t k = 0; k < kSlots; ++k) {
        Previous[k] = Slots[k].Target;
        Slots[k].Fired = 0;
        Slots[k].Target = -1;
    }
}

void tlockonsystem::Tick() {
    for (std::int32_t k = 0; k < kSlots; ++k) {
        LockSlot& s = Slots[k];
        if (s.Target <= 0) continue;
        --s.Timer;
        if (s.Timer != 0) continue;
        if (Effects) {
            for (std::int32_t i = 0; i < Effects->Count(); ++i) {
                const auto* marker = dynamic_cast<const tlockedmarker*>(Effects->Items(i));
                if (marker && marker->TargetSerial == s.Target) {
                    // At most one marker goes for each lock that ends, so markers of other locks
                    // on the same enemy stay. Leaving the loop at once also matters because Delete
                    // changes the list being walked.
                    Effects->Delete(i);
                    break;
                }
            }
        }
        Previous[k] = s.Target;
        s.Target = -1;
    }
}

bool tlockonsystem::AllSameTarget() {
    const std::int32_t a = Slots[0].Target;
    if (a == -1) return false;
    for (std::int32_t k = 1; k < kSlots; ++k)
        if (Slots[k].Target != a) return false;
    AllOnOne = a;
    return true;
}

bool tlockonsystem::FullAndUnfired() const {
    for (std::int32_t k = 1; k < kSlots; ++k)
        if (Slots[k].Target == -1 || Slots[k].Fired) return false;
    return true;
}

std::int32_t tlockonsystem::CountOn(std::int32_t serial) const {
    std::int32_t n = 0;
    for (const LockSlot& s : Slots)
        if (s.Target == serial) ++n;
    return n;
}

std::int32_t tlockonsystem::TryLock(std::int32_t serial) {
    std::int32_t slot = -1;
    for (std::int32_t k = 0; k < kSlots; ++k)
        if (Slots[k].Target == -1) {
            slot = k;
            break;
        }
    if (slot < 0) return -1;
    // Locks already held are weighed against the current hit points: an enemy with 100 takes a
    // third lock (80 is below 100) but not a fourth (120), and one with 0 takes none.
    const std::int32_t limit = CountOn(serial) * kHitPointsPerLock;
    const std::int32_t index = EnemyIndex(serial);
    if (index < 0) return -1;
    // EnemyIndex returns -1 for a null Enemies, so the list can be used from here on.
    if (limit >= Enemies->Items(index)->HitPoints) return -1;
    Slots[slot].Target = serial;
    Slots[slot].Timer = kLockTime;
    Slots[slot].Fired = 0;
    return index;
}

void tlockonsystem::Remove(std::int32_t serial) {
    for (std::int32_t k = 0; k < kSlots; ++k)
        if (Slots[k].Target == serial) {
            Previous[k] = Slots[k].Target;
            Slots[k].Target = -1;
        }
}

void tlockonsystem::ReleaseSlot(std::int32_t slot) {
    if (slot < 0 || slot >= kSlots) return;
    Previous[slot] = Slots[slot].Target;
    Slots[slot].Target = -1;
}
