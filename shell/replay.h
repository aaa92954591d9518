// The main form's use of the input recorder: the input source of player control, the replay save
// at a game's end, the replay load, and replay files dropped on the window.
#pragma once
#include "shell/keystroke.h"
#include "shell/mainformstate.h"

#include <cstdint>
#include <string>
#include <vector>

// The ten action buttons of one frame.
struct tactionstates {
    bool shot = false, ray = false, blade = false, leftroll = false, rightroll = false, reload = false,
         dash = false, shotray = false, bladeshot = false, bladeray = false;
};

// One frame's input for player control: the stick and the actions.
struct tframeinput {
    std::int32_t X = 0;
    std::int32_t Y = 0;
    tactionstates Actions;
};

// The input source of player control, after the live stick (liveX, liveY) has been read. During a
// playback the next recorded frame gives the stick and the actions (a button number outside 0..15
// reads as released); otherwise the frame is recorded (in a course or a chapter, up to the most a
// file may hold) and the actions are read live.
tframeinput TakeFrameInput(Tmainformstate& form, std::int32_t liveX, std::int32_t liveY);

// A chapter or one of the two courses.
bool IsReplayScene(std::int32_t scene);

// Play time in 1/59 s for the milliseconds since the game start.
std::int32_t ReplayPlayTime(std::uint32_t elapsed);

// The header of the form's current game; now is the millisecond tick (GetTickCount).
treplayheader CurrentReplayHeader(const Tmainformstate& form, const std::string& exeDigest, std::uint32_t now);

// The game's end: a live game of a chapter or a course is written to its replay file. True when a
// file was written.
bool SaveReplay(Tmainformstate& form, const std::string& exeDigest);

// Reads the replay into the form's recorder and its header values into the form (and Level); the
// recorded scene goes to scene, for the game start that plays it (the form's Scene stays).
bool LoadReplay(Tmainformstate& form, const std::string& fileName, std::int32_t& scene);

// Files dropped on the window: the first one is played when its name ends in ".dat" (any case)
// and it loads; the credit and start buttons are read again from the settings and the replay starts
// two frames later. True when a replay was loaded.
bool DropFiles(Tmainformstate& form, const std::vector<std::string>& files);
