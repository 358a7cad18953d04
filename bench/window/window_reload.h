// Live reload for the window: a module file rebuilt in its folder replaces
// the loaded module while the panel runs, every other gauge and the
// aircraft's state kept.
//
// Modules are loaded from private copies, never from the files the build
// writes: a build that rewrites a loaded file in place would pull the code
// from under the running module, and the loader hands back the module
// already loaded for a path it has seen. The old module stays loaded until
// its successor has loaded.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "session/options.h"
#include "host/host.h"

namespace bench {

class Flight;

struct Reloaded {
    // A module that registers a named variable is read through pointers by
    // others: the whole panel was killed, installed and initialized again,
    // in the host's order.
    bool whole_panel = false;
};

// Puts the module file `copy` in the place of module `m`. The new file is
// opened and checked first; only then is the old module killed and
// unloaded and the new one installed and initialized. The values behind the
// names the old module registered (u32, as every name a module of this
// panel registers) are carried into the new module's storage, as the rest
// of the panel keeps its state. Throws std::runtime_error, with everything
// left as it was, when the new file does not load.
Reloaded reload_module(Host& host, Module& m, const std::string& copy);

// The private copies, and the module files they were copied from.
class ModuleFiles {
public:
    // A private folder under the system's temporary folder, removed with
    // everything in it when this goes. Throws std::runtime_error when it
    // cannot be made.
    ModuleFiles();
    ~ModuleFiles();
    ModuleFiles(const ModuleFiles&) = delete;
    ModuleFiles& operator=(const ModuleFiles&) = delete;

    // The copy of a module file for its first load, in a folder `modules`
    // of the originals' folder's own, beside a `bitmaps` that leads to the
    // originals' bitmaps: modules copied from one folder share one folder.
    // Watches the original from now on. Throws std::runtime_error when the
    // file cannot be copied.
    std::string first_copy(const std::string& name, const std::string& original);
    // The folder first_copy() put the copies of modules from `original_dir` in.
    std::string copies_of(const std::string& original_dir) const;

    // Modules whose file changed since it was last copied and has stayed
    // the same since the last look: ready to load again. A file that is
    // missing, is being written, or is cut short (its headers describe more
    // than it holds) waits.
    std::vector<std::string> settled();
    // A fresh copy of a module's file, under a path no copy had before.
    std::string next_copy(const std::string& name);
    // The loaded file's state is the one copied last (after a reload, or a
    // reload that failed: the file is tried again once it changes again).
    void copied(const std::string& name);
    // The module file a copy was made from.
    const std::string& original_of(const std::string& name) const;

private:
    struct Stamp {
        long long mtime = 0, size = -1, inode = 0;
        bool operator==(const Stamp&) const = default;
    };
    struct Watched {
        std::string original;
        Stamp loaded;                // the file as copied last
        std::optional<Stamp> seen;   // the file as it was at the last look, when it differed
        Stamp copying;               // the file as next_copy() found it
    };
    static Stamp stamp_of(const std::string& path);

    std::string root_;
    std::map<std::string, std::string> folders_;  // original folder -> its copies' folder
    std::map<std::string, Watched> watched_;
    int generation_ = 0;
};

// The options of a window's run: `options` with its modules (given by
// path, or every module the panel layout lists, from its modules folder)
// copied into `files` and run from the copies. Throws FileError for a
// layout that cannot be read or a module it lists that is not built,
// std::runtime_error when a file cannot be copied.
Options from_copies(const Options& options, ModuleFiles& files);

// Reloads every module of `flight` whose file was rebuilt and has settled;
// one line per module, what happened.
std::vector<std::string> reload_rebuilt(Flight& flight, ModuleFiles& files);

}  // namespace bench
