/*
 * Builds a throwaway copy of a build tree in the temporary folder, modules beside a link to the
 * bitmaps, so that a test can replace module files while a bench is running them.
 */
#include "window_support.h"

#include <unistd.h>

#include <fstream>

#include "support.h"

namespace test {

namespace fs = std::filesystem;

ModulesFolder::ModulesFolder(const std::vector<std::string>& names) {
    static int made = 0;
    root_ = fs::temp_directory_path() / ("zanth_window_test_" + std::to_string(getpid()) + "_" + std::to_string(++made));
    fs::create_directories(root_ / "modules");
    fs::create_directory_symlink(ZANTH_BITMAP_DIR, root_ / "bitmaps");
    for (const std::string& name : names) fs::copy_file(module_path(name), path(name));
}

ModulesFolder::~ModulesFolder() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

std::string ModulesFolder::path(const std::string& name) const {
    return (root_ / "modules" / (name + ZANTH_MODULE_SUFFIX)).string();
}

void ModulesFolder::rebuild(const std::string& name, const std::string& content) {
    const fs::path next = path(name) + ".new";
    if (content.empty())
        fs::copy_file(module_path(name), next);
    else
        std::ofstream(next, std::ios::binary) << content;
    // A rename within one folder swaps the file in one step on POSIX, so a reader finds the old
    // file or the new one, never one still being written.
    fs::rename(next, path(name));
}

}  // namespace test
