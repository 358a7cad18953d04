// Which output path is standard output: "-", or any path of the file
// standard output is open on (/dev/stdout, the terminal's device, the file
// it is redirected to). Such an output is written into as it is, takes any
// format, and leaves the lines the bench prints to standard error.
#pragma once

#include <string>

namespace bench {

bool names_standard_output(const std::string& path);

}  // namespace bench
