/*
 * Builds paths from directories fixed at compile time, ties a temporary file to one object's
 * lifetime, and loads a panel into a host that is finished when the bench goes.
 */
#include "panel_support.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace test {

std::string source_file(const std::string& relative) { return std::string(ZANTH_SOURCE_DIR "/") + relative; }

std::string module_dir() { return ZANTH_MODULE_DIR; }

TempFile::TempFile(const std::string& name, const std::string& text) {
    static int calls = 0;
    const std::string unique = std::to_string(getpid()) + "_" + std::to_string(++calls) + "_";
    path_ = (std::filesystem::temp_directory_path() / ("zanth_panel_" + unique + name)).string();
    // The unnamed stream closes at this statement's end, so the text is on disk before a reader
    // opens it.
    std::ofstream(path_, std::ios::binary) << text;
}

TempFile::~TempFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
}

PanelBench::PanelBench(const std::string& layout, bench::HostOptions options) : host(std::move(options)) {
    panel = std::make_unique<bench::Panel>(host, bench::read_layout(layout), module_dir(), ZANTH_MODULE_SUFFIX);
}

PanelBench::~PanelBench() {
    finish(host, expected_problems);
}

}  // namespace test
