#include "shell/makerecorder.h"

#include "shell/keystroke.h"

tkeystrokesholder MakeRecorder() { return tkeystrokesholder(std::make_unique<tkeystrokes>().release()); }

void tkeystrokesfree::operator()(tkeystrokes* object) const { std::default_delete<tkeystrokes>()(object); }
