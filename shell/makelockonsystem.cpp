#include "shell/makelockonsystem.h"

#include "player/lockonsystem.h"

tlockonsystemholder MakeLockOnSystem() { return tlockonsystemholder(new tlockonsystem); }

void tlockonsystemfree::operator()(tlockonsystem* object) const { delete object; }
