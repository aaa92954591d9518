// The configuration tool: sets the score name and the other settings of valmorine.ini,
// the file in the tool's own folder (the game's folder).
#pragma once
#include <iosfwd>
#include <string>
#include <vector>

// args without the program name; the name is asked for on in/out; returns the exit status.
int RunConfig(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
