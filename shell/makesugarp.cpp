#include "shell/makesugarp.h"

// No tsugarp is built into the program yet: the boss phases run without a boss.
std::unique_ptr<tsprite> MakeSugarp(const tsugarporder&) { return nullptr; }
