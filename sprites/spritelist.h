// Ordered list of sprites that owns its members, and the ten object lists of the game.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>
#include <memory>
#include <vector>

class tspritelist {
public:
    tspritelist() = default;
    // Frees the members front to back, then the members taken out of it.
    ~tspritelist();

    tspritelist(const tspritelist&) = delete;
    tspritelist& operator=(const tspritelist&) = delete;

    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    tsprite* Items(std::int32_t index) const { return items_.at(static_cast<std::size_t>(index)).get(); }
    tsprite* operator[](std::int32_t index) const { return Items(index); }

    // Appends at the end; returns the member.
    template <class T>
    T* Add(std::unique_ptr<T> sprite) {
        T* s = sprite.get();
        items_.push_back(std::move(sprite));
        return s;
    }

    // Inserts before the member at index (0: the front); returns the member.
    template <class T>
    T* Insert(std::int32_t index, std::unique_ptr<T> sprite) {
        T* s = sprite.get();
        items_.insert(items_.begin() + CheckedIndex(index, true), std::move(sprite));
        return s;
    }

    // Destroys the member at index and removes it.
    void FreeAndDelete(std::int32_t index);

    // Removes the member at index without destroying it. It is neither moved, drawn nor freed
    // by the game afterwards; the list keeps it aside until ReleaseTakenOut or its own end.
    tsprite* Extract(std::int32_t index);
    void Delete(std::int32_t index) { Extract(index); }

    // Takes every member of class T (or a descendant) out, walking from the front and
    // staying at the same index after a removal. Returns how many were taken.
    template <class T>
    std::int32_t ExtractAll() {
        std::int32_t taken = 0;
        std::int32_t i = 0;
        while (i < Count()) {
            if (dynamic_cast<T*>(Items(i))) {
                Extract(i);
                ++taken;
            } else {
                ++i;
            }
        }
        return taken;
    }

    // Destroys every member, front to back, and empties the list.
    void FreeAll();

    // Vanish of every member present when it starts, in list order, whatever its state. The count
    // is taken once: members that a Vanish appends are not visited and stay.
    void VanishEach();

    // Destroys the members taken out of this list. Call only where nothing can still hold one.
    void ReleaseTakenOut();
    std::int32_t TakenOutCount() const { return static_cast<std::int32_t>(takenOut_.size()); }

    // First member in list order whose Serial is serial (any state), or null.
    tsprite* FindSerial(std::int32_t serial) const;
    // Index of the member, or -1.
    std::int32_t IndexOf(const tsprite* sprite) const;

    // The standard pass: by index from the front, re-reading the count at every step. A dead
    // member is destroyed and deleted and the walk stays at that index; any other member is
    // moved when moveIf(member) holds, then drawn, and the index advances. The member itself
    // is held across Move and Draw, so a member inserted at the front makes the current one
    // come round again, and a member appended during the walk is reached in the same pass.
    // The walk ends after drawing a member for which stopAfter(member) holds.
    template <class MoveIf, class StopAfter>
    void Pass(MoveIf moveIf, StopAfter stopAfter) {
        std::int32_t i = 0;
        while (i < Count()) {
            tsprite* s = Items(i);
            if (s->State == tsprite::Dead) {
                FreeAndDelete(i);
                continue;
            }
            if (moveIf(*s)) s->Move();
            s->Draw();
            ++i;
            if (stopAfter(*s)) break;
        }
    }
    void Pass(bool move) {
        Pass([move](tsprite&) { return move; }, [](tsprite&) { return false; });
    }

private:
    std::size_t CheckedIndex(std::int32_t index, bool end) const;

    std::vector<std::unique_ptr<tsprite>> items_;
    std::vector<std::unique_ptr<tsprite>> takenOut_;
};

// The ten object lists; CreateObjectLists makes them (the sprite-sheet manager's construction),
// FreeObjectLists frees them with their members (its destruction).
inline std::unique_ptr<tspritelist> EnemyBullets;
inline std::unique_ptr<tspritelist> Enemies;
inline std::unique_ptr<tspritelist> PlayerWeapons;
inline std::unique_ptr<tspritelist> PlayerList;
inline std::unique_ptr<tspritelist> Overlay;
inline std::unique_ptr<tspritelist> FarBackground;
inline std::unique_ptr<tspritelist> NearBackground;
inline std::unique_ptr<tspritelist> ControlSprites;
inline std::unique_ptr<tspritelist> Effects;
inline std::unique_ptr<tspritelist> LowEffects;

// New empty lists in the order EnemyBullets, Enemies, PlayerWeapons, PlayerList, NearBackground,
// FarBackground, Effects, LowEffects, Overlay, ControlSprites; lists held before are freed.
void CreateObjectLists();
// Frees the lists and their members in the order EnemyBullets, Enemies, PlayerWeapons,
// PlayerList, FarBackground, NearBackground, LowEffects, Effects, Overlay, ControlSprites.
void FreeObjectLists();
