/*
 * Renders a session's gauges to PNG files: a single picture if its path is set, then a day and
 * night contact sheet if that path is set. Problems found by the renders are returned, while a
 * failed write throws. The sheet comes second because it changes the session's light and runs
 * another frame.
 */
#include "pictures.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "render.h"

namespace bench {

namespace {

void keep_problems(const Picture& picture, std::vector<std::string>& problems) {
    problems.insert(problems.end(), picture.problems.begin(), picture.problems.end());
}

// Under a temporary name first: a picture that cannot be written leaves no
// file behind, and an older one at the path stays as it was.
void write(const art::Image& image, const std::string& path) {
    const std::string temporary = path + ".tmp";
    // Cleared so that a failure that sets no errno is not reported with an older call's reason.
    errno = 0;
    if (!art::write_png(image, temporary)) {
        // Saved before std::remove, which may overwrite errno.
        const int error = errno;
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path + (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int error = errno;
        std::remove(temporary.c_str());
        throw std::runtime_error("cannot write " + path + ": " + std::strerror(error));
    }
}

}  // namespace

std::vector<std::string> draw_pictures(Session& session) {
    const Options& options = session.options();
    Host& host = session.host();
    std::vector<std::string> problems;
    if (!options.png.empty()) {
        // Without a gauge name the first loaded module is drawn.
        Module* m = options.gauge.empty() ? host.modules().front() : host.find(options.gauge);
        if (m == nullptr) throw std::runtime_error("--gauge: no module " + options.gauge + " loaded");
        Picture picture = render(host, *m, {.night = options.night, .scale = options.scale});
        keep_problems(picture, problems);
        write(picture.image, options.png);
    }
    if (!options.sheet.empty()) {
        std::vector<SheetEntry> entries;
        for (Module* m : host.modules()) {
            Picture day = render(host, *m, {.night = false, .scale = options.scale});
            keep_problems(day, problems);
            entries.push_back({m->name, std::move(day.image), {}});
        }
        // All day pictures are finished by now; the frame lets the modules respond to the new
        // light before the night renders.
        session.set_light(1);
        host.frame();
        // Entries were added in the order of host.modules(), so index i is the same module in
        // both.
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].night = render(host, *host.modules()[i], {.night = true, .scale = options.scale}).image;
        write(contact_sheet(entries), options.sheet);
    }
    return problems;
}

}  // namespace bench
