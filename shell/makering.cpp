#include "shell/makering.h"

// No tring is built into the program yet.
std::unique_ptr<tsprite> MakeRing(std::int32_t, std::int32_t) { return nullptr; }
