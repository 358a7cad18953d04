/*
 * Swaps rebuilt module files into a running host, loading them from private copies. from_copies()
 * makes the first copies and records each original's stamp in watched_. reload_rebuilt() then asks
 * settled() which originals have changed and come to rest, copies each with next_copy(), marks it
 * with copied() and hands the copy to reload_module(). first_copy() has to come first for a name,
 * because next_copy(), copied() and original_of() look it up with at(), which throws for an
 * unknown one.
 */
#include "window/window_reload.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "session/file_error.h"
#include "session/flight.h"
#include "session/layout.h"
#include "host/library.h"
#include "session/panel.h"

namespace bench {

namespace fs = std::filesystem;

Reloaded reload_module(Host& host, Module& m, const std::string& copy) {
    std::unique_ptr<Module> fresh = host.open(copy, m.name);  // throws with nothing changed
    Reloaded result;
    std::map<std::string, u32> carried;
    // The values are read out before replace(), while the names still lead to the old module's
    // storage.
    for (const std::string& name : host.registered_by(m))
        carried[name] = *static_cast<const u32*>(host.named(name)->storage);
    result.whole_panel = !carried.empty();

    if (result.whole_panel) host.kill_all();
    // The code below goes on using m, so it relies on replace() keeping that reference valid.
    host.replace(m, std::move(fresh));
    if (result.whole_panel) {
        host.install_all();
    } else {
        host.install(m);
        // A module that registers a name it did not register before: the
        // others bind it only at their initialize.
        if (!host.registered_by(m).empty()) {
            result.whole_panel = true;
            host.kill_all();
            host.install_all();
        }
    }
    // This runs between install and initialize: the names must be registered again before their
    // storage can be found, and initialize should already see the carried values. A name that the
    // new module no longer registers, or that another module owns now, is dropped.
    for (const auto& [name, value] : carried)
        if (const NamedVariable* variable = host.named(name); variable && variable->owner == m.name)
            *static_cast<u32*>(variable->storage) = value;
    if (result.whole_panel)
        host.initialize_all();
    else
        host.initialize(m);
    return result;
}

// ---- Private copies ---------------------------------------------------------------

ModuleFiles::ModuleFiles() {
    // mkdtemp() overwrites the six X characters in place, so the string has to be writable and
    // afterwards holds the real path.
    std::string pattern = (fs::temp_directory_path() / "bench-window-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a private folder for module copies in " +
                                 fs::temp_directory_path().string() + ": " + std::strerror(errno));
    root_ = pattern;
}

ModuleFiles::~ModuleFiles() {
    // The error_code overload keeps the destructor from throwing. remove_all() deletes the
    // `bitmaps` links themselves and does not follow them, so the originals' bitmaps stay.
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

ModuleFiles::Stamp ModuleFiles::stamp_of(const std::string& path) {
    struct stat st {};
    // A missing file gives the default stamp, whose size of -1 is what settled() tests for.
    if (stat(path.c_str(), &st) != 0) return {};
    return {static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec,
            static_cast<long long>(st.st_size), static_cast<long long>(st.st_ino)};
}

namespace {

void copy_module(const std::string& from, const std::string& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::overwrite_existing, error);
    if (error) throw std::runtime_error("cannot copy " + from + " to " + to + ": " + error.message());
}

}  // namespace

std::string ModuleFiles::copies_of(const std::string& original_dir) const {
    // The canonical form is the key, so two spellings of one folder find the same copies.
    const std::string key = fs::weakly_canonical(original_dir).string();
    auto found = folders_.find(key);
    return found == folders_.end() ? std::string() : found->second;
}

std::string ModuleFiles::first_copy(const std::string& name, const std::string& original) {
    const std::string dir = fs::weakly_canonical(directory_of(original)).string();
    std::string folder = copies_of(dir);
    if (folder.empty()) {
        // Folders are numbered by how many exist already: the first is 0/modules, the second
        // 1/modules.
        const fs::path place = fs::path(root_) / std::to_string(folders_.size());
        std::error_code error;
        fs::create_directories(place / "modules", error);
        if (!error) fs::create_directory_symlink(fs::path(dir).parent_path() / "bitmaps", place / "bitmaps", error);
        if (error) throw std::runtime_error("cannot prepare " + place.string() + ": " + error.message());
        folder = (place / "modules").string();
        folders_[dir] = folder;
    }
    const std::string copy = folder + "/" + fs::path(original).filename().string();
    // The stamp is taken before the copy. If a build writes the file during copying, the recorded
    // stamp is out of date and settled() notices the change.
    Watched watched{original, stamp_of(original), std::nullopt, {}};
    copy_module(original, copy);
    watched_[name] = watched;
    return copy;
}

// A change must look the same on two looks in a row. With A loaded, a look that finds B only
// records it; if the next finds B again the module is ready, but if it finds C the wait starts
// over with C.
std::vector<std::string> ModuleFiles::settled() {
    std::vector<std::string> ready;
    for (auto& [name, w] : watched_) {
        const Stamp now = stamp_of(w.original);
        if (now.size < 0 || now == w.loaded) {
            w.seen.reset();
            continue;
        }
        if (w.seen && *w.seen == now) {
            // Settled yet cut short: a build that renamed a file into place
            // before writing it whole, or stopped; it waits for the next.
            if (!module_file_complete(w.original)) continue;
            ready.push_back(name);
            // Unless copied() is called, the file still differs from the loaded stamp and becomes
            // ready again after two more looks.
            w.seen.reset();
        } else {
            w.seen = now;
        }
    }
    return ready;
}

std::string ModuleFiles::next_copy(const std::string& name) {
    Watched& w = watched_.at(name);
    // The counter is shared by all modules and goes up even when the copy fails, so no folder name
    // comes back.
    const fs::path place = fs::path(root_) / ("reload-" + std::to_string(++generation_));
    std::error_code error;
    fs::create_directory(place, error);
    if (error) throw std::runtime_error("cannot make " + place.string() + ": " + error.message());
    const std::string copy = (place / fs::path(w.original).filename()).string();
    w.copying = stamp_of(w.original);
    copy_module(w.original, copy);
    return copy;
}

const std::string& ModuleFiles::original_of(const std::string& name) const { return watched_.at(name).original; }

// Takes the stamp from before the copy instead of a new one, so that a write since then still
// counts as a change.
void ModuleFiles::copied(const std::string& name) { watched_.at(name).loaded = watched_.at(name).copying; }

// ---- The window's run ---------------------------------------------------------------

Options from_copies(const Options& options, ModuleFiles& files) {
    Options copies = options;
    if (copies.panel.empty()) {
        for (std::string& path : copies.modules) path = files.first_copy(module_name_of(path), path);
        return copies;
    }
    const Layout layout = read_layout(copies.panel);
    const std::string dir = copies.modules_dir.empty() ? built_modules_dir() : copies.modules_dir;
    for (const GaugePlace& place : layout.gauges) {
        const std::string path = dir + "/" + place.module + module_suffix();
        // Checked before copying, so that the error can name the place in the layout that lists
        // the module.
        if (!std::ifstream(path))
            throw FileError(place.where + ": module \"" + place.module + "\": no file " + path +
                            "; expected a module built into " + dir);
        files.first_copy(place.module, path);
    }
    copies.modules_dir = files.copies_of(dir);
    return copies;
}

std::vector<std::string> reload_rebuilt(Flight& flight, ModuleFiles& files) {
    std::vector<std::string> lines;
    Host& host = flight.host();
    for (const std::string& name : files.settled()) {
        Module* m = host.find(name);
        if (m == nullptr) continue;
        std::string copy;
        try {
            copy = files.next_copy(name);
            // Marked before the load is tried: a file that copies but does not load is left alone
            // until it changes again. If next_copy() throws, this is skipped and the file is tried
            // again.
            files.copied(name);
            const Reloaded reloaded = reload_module(host, *m, copy);
            // As a run starts: one frame after initialize, so that the new
            // module shows its state even while the window is paused.
            host.frame();
            lines.push_back("reloaded " + name + (reloaded.whole_panel ? " (the whole panel started again)" : ""));
        } catch (const std::exception& error) {
            // The message names the private copy; the user knows the file.
            std::string why = error.what();
            // The copy's path is empty when next_copy() threw. find() would match an empty string
            // at position 0 every time and the loop would not end.
            for (std::size_t at; !copy.empty() && (at = why.find(copy)) != std::string::npos;)
                why.replace(at, copy.size(), files.original_of(name));
            lines.push_back(name + " not reloaded, the old one runs on: " + why);
        }
    }
    return lines;
}

}  // namespace bench
