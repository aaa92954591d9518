// The stage timelines: the scripted events of each course and chapter, fired at fixed values of
// the scene frame counter (waves, captions, the letterbox bar, camera moves, the switch to the boss
// and the clear sequences).
#pragma once
#include <cstdint>

class Tmainformstate;

// One timeline step for the form's Scene and Phase at its SceneFrame; the per-frame routine runs
// it once in every frame that is not frozen. A SetupScene from a row resets SceneFrame at once, so
// the rows after it in the same step see 0.
void StageScript(Tmainformstate& form);

// One formation whose pattern is the next value of the form's RandomHolder; a value outside 0..7
// (also past the end of the table) makes nothing.
void SpawnRandomWave(Tmainformstate& form, std::int32_t score);
