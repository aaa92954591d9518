// Starts a game (or the title, or a replay) when its count-down of delay frames runs out; the frame
// before, the play field is blacked out.
#pragma once
#include "sprites/sprite.h"

#include <cstdint>

class tresetstarter : public tsprite {
public:
    tresetstarter(std::int32_t delay, std::int32_t scene, bool playback);

    void Move() override;
    // Starts the game and, unless NoFadeIn is set, lets the new scene fade in from black.
    void Vanish() override;

    std::int32_t StartScene = 0;
    std::uint8_t NoFadeIn = 0;
    std::uint8_t Playback = 0;
};

// A new restarter into ControlSprites. One that plays a replay takes the pending ones out first, so
// the replay is the next start and finds the recorder as it was loaded; the field they blacked is
// shown again.
tresetstarter* AddResetStarter(std::int32_t delay, std::int32_t scene, bool playback, bool noFadeIn = false);
// True when ControlSprites holds a restarter.
bool HasResetStarter();
// Takes every pending restarter that would play a replay or show the title out of ControlSprites,
// and shows the field again if one of them had blacked it.
void RemoveAttractStarters();
// A restarter that plays a replay is pending.
bool HasPlaybackStarter();

// A phase advancer with the start delay into Effects, and whether Effects holds one.
void AddSceneIncrementer(std::int32_t startDelay);
bool HasSceneIncrementer();
