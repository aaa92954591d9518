// The game's outer loop: credits, the press-start screen, the restart combination, the start and
// the end of a game, and the attract steps.
#pragma once
#include "shell/mainformframe.h"

#include <cstdint>

// Starts the title (scene -5), a replay from the loaded recorder (playback) or a live game.
void StartGame(Tmainformstate& form, bool playback, std::int32_t scene);
// A live chapter starts the return count-down; a live chapter or course is saved as a replay, unless a
// dropped replay waits to start (the recorder holds the dropped one then).
void EndGame(Tmainformstate& form);
// One attract step: the next file of "demo", or the title and the two fixed replays in turn.
void NextDemo(Tmainformstate& form);

// The credit button, read live in every frame: one credit for each press, up to nine. On the
// title, during a replay, while the attract flag is up and in a live course, a press opens the
// press-start screen (a course still in play ends and is saved first); the attract flag goes down.
void CreditStep(Tmainformstate& form);
// The press-start screen: start held with a credit takes it and opens the menu; a replay or title
// still waiting to start is dropped.
tpressstartresult PressStartStep(Tmainformstate& form);
// Start pressed while reload is held, after the scene's first 60 frames: a live game of the scene
// starts in this frame's control-sprite step (true). Stores the start button's state every call.
bool RestartCombination(Tmainformstate& form);
