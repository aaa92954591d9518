// The menu's two steps of the frame (scene -4): its drawing inside the 3D scene, and its handling
// in place of player control. Phase 0 chooses the assist mode, phase 1 the level and the chapter.
#pragma once
#include "shell/mainformframe.h"

// Draws the pilot, the mode title and, in phase 1, the menu box with the cursor and the level.
void DrawChapterMenu(Tmainformframe& form);
// Reads the stick and the buttons live and acts on the first frame of each stick direction; the
// stick pair becomes the frame's.
void HandleChapterMenu(Tmainformframe& form, tstickpair& stick);
