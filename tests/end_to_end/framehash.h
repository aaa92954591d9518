// The end-to-end comparator: one hash of the observable game state of a frame, so that a played-back
// replay can be held against the live game it repeats, frame by frame.
#pragma once
#include "shell/mainform.h"
#include "sprites/background.h"
#include "sprites/fullscreenfilter.h"
#include "sprites/sprite.h"
#include "sprites/spritelist.h"

#include <array>
#include <bit>
#include <cstdint>
#include <typeinfo>

namespace framehash {

// FNV-1a over the observable state of a frame.
class thash {
public:
    template <class T> void Add(T value) {
        const auto bytes = std::bit_cast<std::array<std::uint8_t, sizeof(T)>>(value);
        for (std::uint8_t b : bytes) h_ = (h_ ^ b) * 0x100000001b3ull;
    }
    void Add(const char* text) {
        for (; *text; ++text) Add(*text);
    }
    std::uint64_t Value() const { return h_; }

private:
    std::uint64_t h_ = 0xcbf29ce484222325ull;
};

inline void AddList(thash& h, const tspritelist* list) {
    if (!list) return;
    h.Add("list");
    for (std::int32_t i = 0; i < list->Count(); ++i) {
        const tsprite* s = list->Items(i);
        // The fade-in of a started replay is drawn over the field and touches nothing else; the
        // floor the Enter key lays is scenery that a window key adds outside the recorded input,
        // and nothing in the game reads it.
        if (!s || dynamic_cast<const tfullscreenfilter*>(s) || dynamic_cast<const tbackground*>(s)) continue;
        h.Add(typeid(*s).name());
        h.Add(s->State);
        h.Add(s->X);
        h.Add(s->Y);
        h.Add(s->Z);
        h.Add(s->Velocity.X);
        h.Add(s->Velocity.Y);
        h.Add(s->Age);
        h.Add(s->HitPoints);
        h.Add(s->AnimFrame);
        h.Add(s->Scale);
    }
}

inline std::uint64_t FrameHash(const Tmainformstate& form) {
    thash h;
    h.Add(form.Scene);
    h.Add(form.Phase);
    h.Add(form.SceneFrame);
    h.Add(form.FrameCount);
    h.Add(form.Score);
    h.Add(form.Kills);
    h.Add(form.LaserKills);
    h.Add(form.Lives);
    h.Add(form.Gauge);
    h.Add(form.ShotAmmo);
    h.Add(form.RayAmmo);
    for (const tspritelist* list : {EnemyBullets.get(), Enemies.get(), PlayerWeapons.get(), PlayerList.get(),
                                    NearBackground.get(), FarBackground.get(), Effects.get(), LowEffects.get(),
                                    Overlay.get(), ControlSprites.get()})
        AddList(h, list);
    return h.Value();
}

} // namespace framehash
