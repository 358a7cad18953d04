// page_fonts MODULES_DIR OUT_DIR: the faces the page draws strings in. It
// loads every module of the folder, collects the fonts its string elements
// ask for, resolves each as the renderer does (through fontconfig), copies
// the face file into OUT_DIR and prints fonts.json: one entry per request,
// {"family", "bold", "file"}. The page then draws each string in the face
// the PNG renderer draws it in.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "frame/gauge_frame.h"
#include "host/host.h"
#include "host/library.h"
#include "render/render.h"
#include "scene/scene.h"

namespace {

std::string json_text(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_fonts MODULES_DIR OUT_DIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    try {
        std::vector<fs::path> paths;
        for (const fs::directory_entry& entry : fs::directory_iterator(argv[1]))
            if (entry.path().extension() == ".so") paths.push_back(entry.path());
        std::sort(paths.begin(), paths.end());

        std::vector<bench::FontRequest> requests;
        bench::Host host;
        for (const fs::path& path : paths) {
            bench::Module& m = host.load(path.string());
            bench::for_each_element(m.root(), [&](zanth::ElementHeader* e) {
                if (e->type != zanth::ElementType::string) return;
                const auto& s = reinterpret_cast<const zanth::StringElement&>(*e);
                const bench::FontRequest request =
                    bench::font_request(std::string_view(s.font_name, strnlen(s.font_name, sizeof s.font_name)), s.font_weight);
                if (std::find(requests.begin(), requests.end(), request) == requests.end()) requests.push_back(request);
            });
        }

        std::printf("[\n");
        for (std::size_t i = 0; i < requests.size(); ++i) {
            const std::string file = bench::resolved_face_file(requests[i]);
            if (file.empty()) throw std::runtime_error("no face for the font " + requests[i].family);
            const fs::path copy = fs::path(argv[2]) / fs::path(file).filename();
            fs::copy_file(file, copy, fs::copy_options::overwrite_existing);
            std::printf("  {\"family\": %s, \"bold\": %s, \"file\": %s}%s\n", json_text(requests[i].family).c_str(),
                        requests[i].bold ? "true" : "false", json_text(copy.filename().string()).c_str(),
                        i + 1 < requests.size() ? "," : "");
        }
        std::printf("]\n");
    } catch (const std::exception& error) {
        std::fprintf(stderr, "page_fonts: %s\n", error.what());
        return 1;
    }
    return 0;
}
