#include "shell/makelockonsystem.h"

// No tlockonsystem is built into the program yet: the form runs without one.
tlockonsystemholder MakeLockOnSystem() { return nullptr; }

// MakeLockOnSystem makes none yet, so no object reaches this.
void tlockonsystemfree::operator()(tlockonsystem*) const {}
