// `bench check [--json] [--timeout SECONDS] [--bitmaps DIR] MODULE...`:
// checks each module in a process of its own, so that a module that
// crashes or hangs is reported as such and the others are still checked,
// and prints one report per module. The exit status is 1 when any error
// was found, 2 for a wrong command line, else 0.
#pragma once

#include <string>
#include <vector>

namespace bench::check {

// `args` are the arguments after the word "check".
int check_command(const std::vector<std::string>& args);

extern const char check_help[];

}  // namespace bench::check
