// What the whole-panel tests share: the shipped layout and scenarios, TOML
// files of a test's own, and a strict host with a panel loaded.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/file_error.h"
#include "session/panel.h"
#include "support.h"

namespace test {

// A file of the source tree, e.g. "panel/trijet.toml".
std::string source_file(const std::string& relative);

// Writes `text` to a file of its own in the temporary folder (named by
// process and call, for tests run in parallel) and returns its path; the
// file goes when the object does.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& text);
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// `read` (a layout or scenario reader) refuses the file at `path` with one
// line that starts "<path>:" and holds `fragment`.
template <class Read>
void expect_file_error(Read&& read, const std::string& path, const std::string& fragment) {
    try {
        read(path);
        ADD_FAILURE() << "read " << path;
    } catch (const bench::FileError& error) {
        const std::string message = error.what();
        EXPECT_EQ(message.rfind(path + ":", 0), 0u) << message;
        EXPECT_NE(message.find(fragment), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// The shipped panel, or another layout, loaded from the built modules into
// a host that answers like the aircraft. At the end of the test it
// finishes the host (support.h) with the problems the test expects.
struct PanelBench {
    explicit PanelBench(const std::string& layout = source_file("panel/trijet.toml"), bench::HostOptions options = {});
    ~PanelBench();
    PanelBench(const PanelBench&) = delete;
    PanelBench& operator=(const PanelBench&) = delete;

    Module& operator[](const std::string& module) { return *panel->find(module)->module; }

    Host host;
    std::unique_ptr<bench::Aircraft> aircraft = std::make_unique<bench::Aircraft>(host);
    std::unique_ptr<bench::Panel> panel;
    std::vector<std::string> expected_problems;
};

// The directory the tests' modules come from, as --modules takes it.
std::string module_dir();

}  // namespace test
