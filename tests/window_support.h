// What the window's tests share: a folder of module files of the test's
// own, which a test rebuilds while the bench runs them.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace test {

// Copies of built modules in a folder beside the built bitmaps, as a build
// leaves them; removed with the object.
class ModulesFolder {
public:
    explicit ModulesFolder(const std::vector<std::string>& names);
    ~ModulesFolder();
    ModulesFolder(const ModulesFolder&) = delete;
    ModulesFolder& operator=(const ModulesFolder&) = delete;

    std::string path(const std::string& name) const;
    // A new build of a module's file, written beside it and renamed over
    // it, as a linker does; or other content in its place.
    void rebuild(const std::string& name, const std::string& content = {});

private:
    std::filesystem::path root_;
};

}  // namespace test
