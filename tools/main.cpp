/*
 * Hands the arguments after the program name to RunConfig with the standard streams.
 */
#include "tools/config.h"

#include <iostream>

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return RunConfig(args, std::cin, std::cout, std::cerr);
}
