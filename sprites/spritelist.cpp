/*
 * Sprites are owned through two vectors of unique_ptr: the live list, and the sprites taken out of
 * it, which stay allocated so that pointers still held to them remain valid. Freeing and
 * extracting both remove the entry from the live list first, so later members move down one index.
 * The global lists are made and freed by two functions that reach the sprite-sheet manager as
 * hooks during static initialisation.
 */
#include "sprites/spritelist.h"

#include "sheets/bitmapcontroler.h"

#include <stdexcept>

tspritelist::~tspritelist() {
    FreeAll();
    ReleaseTakenOut();
}

std::size_t tspritelist::CheckedIndex(std::int32_t index, bool end) const {
    // Only an insertion may name the end: with three members, index 3 passes for Insert and throws
    // for Extract or FreeAndDelete.
    if (index < 0 || index > Count() || (index == Count() && !end))
        throw std::out_of_range("list index out of bounds");
    return static_cast<std::size_t>(index);
}

void tspritelist::FreeAndDelete(std::int32_t index) {
    const auto at = items_.begin() + CheckedIndex(index, false);
    std::unique_ptr<tsprite> s = std::move(*at);
    items_.erase(at);
    s.reset();
}

tsprite* tspritelist::Extract(std::int32_t index) {
    const auto at = items_.begin() + CheckedIndex(index, false);
    std::unique_ptr<tsprite> s = std::move(*at);
    items_.erase(at);
    takenOut_.push_back(std::move(s));
    // The address holds while takenOut_ grows, because the vector moves the unique_ptr and not the
    // sprite.
    return takenOut_.back().get();
}

void tspritelist::FreeAll() {
    // A destructor may look at the list: take each member out before destroying it.
    while (!items_.empty()) FreeAndDelete(0);
}

void tspritelist::ReleaseTakenOut() {
    while (!takenOut_.empty()) {
        // The entry leaves the vector before the destructor runs, so a sprite that is extracted
        // meanwhile is appended normally and this loop reaches it.
        std::unique_ptr<tsprite> s = std::move(takenOut_.front());
        takenOut_.erase(takenOut_.begin());
        s.reset();
    }
}

tsprite* tspritelist::FindSerial(std::int32_t serial) const {
    for (const auto& s : items_)
        if (s->Serial == serial) return s.get();
    return nullptr;
}

std::int32_t tspritelist::IndexOf(const tsprite* sprite) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == sprite) return static_cast<std::int32_t>(i);
    return -1;
}

void CreateObjectLists() {
    EnemyBullets = std::make_unique<tspritelist>();
    Enemies = std::make_unique<tspritelist>();
    PlayerWeapons = std::make_unique<tspritelist>();
    PlayerList = std::make_unique<tspritelist>();
    NearBackground = std::make_unique<tspritelist>();
    FarBackground = std::make_unique<tspritelist>();
    Effects = std::make_unique<tspritelist>();
    LowEffects = std::make_unique<tspritelist>();
    Overlay = std::make_unique<tspritelist>();
    ControlSprites = std::make_unique<tspritelist>();
}

void FreeObjectLists() {
    EnemyBullets.reset();
    Enemies.reset();
    PlayerWeapons.reset();
    PlayerList.reset();
    FarBackground.reset();
    NearBackground.reset();
    LowEffects.reset();
    Effects.reset();
    Overlay.reset();
    ControlSprites.reset();
}

// The sprite-sheet manager makes and frees the lists through these hooks.
namespace {
// The constant exists for its initialiser, which installs both hooks.
const bool objectListHooksInstalled = [] {
    OnCreateObjectLists = CreateObjectLists;
    OnFreeObjectLists = FreeObjectLists;
    return true;
}();
} // namespace

void tspritelist::VanishEach() {
    const std::int32_t count = Count();
    // The second bound covers a Vanish that shortens the list: if five members become three, the
    // walk stops at 3 instead of making Items throw.
    for (std::int32_t i = 0; i < count && i < Count(); ++i) Items(i)->Vanish();
}
