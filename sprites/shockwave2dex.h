// The flat ring of a special attack: the per-frame routine keeps moving it while the game is frozen.
#pragma once
#include "sprites/shockwave2d.h"

class tshockwave2dex : public tshockwave2d {
public:
    using tshockwave2d::tshockwave2d;
};
