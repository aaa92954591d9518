// The start-up's lock-on system.
#pragma once
#include <memory>

class tlockonsystem;

struct tlockonsystemfree {
    void operator()(tlockonsystem* object) const;
};
using tlockonsystemholder = std::unique_ptr<tlockonsystem, tlockonsystemfree>;

// A new lock-on system; null while the program has none.
tlockonsystemholder MakeLockOnSystem();
