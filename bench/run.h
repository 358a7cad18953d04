// One run of the bench, as the options say: load the modules, install and
// initialize them, one frame, the clicks, then the frames. The front ends
// (the command line; later a panel layout, a window, a page) build their
// Options and share this path.
#pragma once

#include <vector>

#include "cli.h"
#include "host.h"

namespace bench {

struct ClickOutcome {
    Click click;
    ClickResult result;
};

class Session {
public:
    // Makes the host; nothing is loaded yet. The options must outlive the
    // session.
    explicit Session(const Options& options);

    // Loads the modules and runs them through the lifecycle up to the last
    // frame. Throws std::runtime_error when a module cannot be loaded.
    void run();

    // "Light" as the bench plays it: the compass's storage when a module
    // registered the name at install, otherwise storage of the bench's own,
    // registered before any module binds it (see run()).
    void set_light(u32 value);

    Host& host() { return host_; }
    const Options& options() const { return options_; }
    const std::vector<ClickOutcome>& clicks() const { return clicks_; }

private:
    const Options& options_;
    // Outlives the host, whose modules may hold a pointer to it.
    u32 bench_light_ = 0;
    Host host_;
    std::vector<ClickOutcome> clicks_;
};

}  // namespace bench
