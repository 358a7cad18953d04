// The checks of one module, run in the process of their own that `bench
// check` starts for it: each fact found is written to standard output as
// it is found (report.h), so that a crash or a hang loses nothing found
// before it.
#pragma once

#include <string>

namespace bench::check {

struct OneModule {
    std::string path;
    std::string bitmap_root;  // native modules' bitmaps; empty: beside the module
};

// Exit status 0 once every check ran (whatever it found).
int check_one_module(const OneModule& module);

}  // namespace bench::check
