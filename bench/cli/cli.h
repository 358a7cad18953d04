// The bench's command line, parsed into the Options a run needs.
//
// Parsing checks everything it can know before anything is loaded: numbers
// that do not read as numbers, counts out of range, module names that are
// none of the modules given, options given twice where the second would
// silently win, options that would have no effect. Each refusal is one line
// that names the argument.
#pragma once

#include <string>
#include <vector>

#include "session/options.h"

namespace bench {

// `args` without the program name. `draws_pictures` is false in a build of
// the bench without the renderer: --png, --sheet and --night are then
// refused. Throws UsageError.
Options parse_command_line(const std::vector<std::string>& args, bool draws_pictures);

// What parsing leaves to the file system, checked before anything is
// loaded: --bitmaps is a directory, and no file the run writes (--png,
// --sheet, --animation) is another output's or a file it reads (a module,
// --panel, --scenario), however the two paths are spelt. Throws UsageError.
void check_paths(const Options& options);

// `bench --help`: without what a build that draws no pictures refuses.
std::string help_text(bool draws_pictures);

}  // namespace bench
