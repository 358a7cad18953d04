// The checks of one module, run in the process of their own that `bench
// check` starts for it: each fact found is written to standard output as
// it is found (report.h), so that a crash or a hang loses nothing found
// before it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "check/report.h"

namespace bench::check {

struct OneModule {
    std::string path;
    std::string bitmap_root;  // native modules' bitmaps; empty: beside the module
};

// Exit status 0 once every check ran (whatever it found).
int check_one_module(const OneModule& module);

// What a module's imports say of where it loads: an error for a compiler's
// runtime that a plain Windows machine lacks, a warning for any other DLL
// that is no system DLL. `imported_dlls` in lower case, as the PE reader
// gives them.
std::vector<Finding> import_findings(const std::set<std::string>& imported_dlls);

}  // namespace bench::check
