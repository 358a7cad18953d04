// Loads one module in a fresh process, from a folder that holds nothing
// else, and exits 0 when the loader took it.
#include <windows.h>

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: load_check MODULE\n");
        return 2;
    }
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    std::string folder = std::string(temp) + "zanth_load_check_" + std::to_string(GetCurrentProcessId());
    CreateDirectoryA(folder.c_str(), nullptr);
    std::string source = argv[1];
    // A path from the root of a Unix file system is reached under Wine through drive Z:, so
    // "/build/a.gau" becomes "Z:\build\a.gau" once the slashes are turned.
    if (!source.empty() && source[0] == '/') source = "Z:" + source;
    for (char& c : source)
        if (c == '/') c = '\\';
    std::string copy = folder + "\\" + source.substr(source.find_last_of("/\\") + 1);
    if (!CopyFileA(source.c_str(), copy.c_str(), FALSE)) {
        std::fprintf(stderr, "cannot copy %s\n", source.c_str());
        return 1;
    }
    // The flag makes the loader look for the module's dependencies in the module's own folder
    // instead of the program's.
    HMODULE module = LoadLibraryExA(copy.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    bool loaded = module != nullptr && GetProcAddress(module, "Linkage") != nullptr &&
                  GetProcAddress(module, "ImportTable") != nullptr;
    // The order matters: a loaded module's file cannot be deleted, and a folder must be empty to
    // be removed.
    if (module != nullptr) FreeLibrary(module);
    DeleteFileA(copy.c_str());
    RemoveDirectoryA(folder.c_str());
    std::printf("%s: %s\n", source.c_str(), loaded ? "loaded" : "not loaded");
    return loaded ? 0 : 1;
}
