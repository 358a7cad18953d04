// `bench check [--json] [--timeout SECONDS] [--bitmaps DIR] MODULE...`:
// checks each module in a process of its own, so that a module that
// crashes or hangs is reported as such and the others are still checked,
// and prints one report per module. The exit status is 1 when any error
// was found, 2 for a wrong command line, else 0.
#pragma once

#include <string>
#include <vector>

#include "check/report.h"

namespace bench::check {

struct CheckOptions {
    int timeout = 60;          // seconds one module may take
    std::string bitmaps;       // bitmap root for native modules; empty: beside the module
};

// Checks the module at `path` in a process of its own: `checker` is the
// bench's executable, started as `checker check --one PATH`. A crash, a
// hang past the time limit or a call the host does not offer ends that
// process, and the report says so.
ModuleReport check_in_own_process(const std::string& checker, const std::string& path, const CheckOptions& options);

// The running program's own file.
std::string own_executable();

// `args` are the arguments after the word "check".
int check_command(const std::vector<std::string>& args);

extern const char check_help[];

}  // namespace bench::check
