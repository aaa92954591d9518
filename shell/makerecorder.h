// The start-up's input recorder.
#pragma once
#include <memory>

class tkeystrokes;

struct tkeystrokesfree {
    void operator()(tkeystrokes* object) const;
};
using tkeystrokesholder = std::unique_ptr<tkeystrokes, tkeystrokesfree>;

// A new, empty recorder; null while the program has none.
tkeystrokesholder MakeRecorder();
