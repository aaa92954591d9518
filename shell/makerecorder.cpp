#include "shell/makerecorder.h"

// No tkeystrokes is built into the program yet: the form runs without one.
tkeystrokesholder MakeRecorder() { return nullptr; }

// MakeRecorder makes none yet, so no object reaches this.
void tkeystrokesfree::operator()(tkeystrokes*) const {}
