#include "render/pictures.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "render/animation.h"
#include "host/message_text.h"
#include "render/render.h"
#include "render/whole_file.h"

namespace bench {

namespace {

void keep_problems(const std::vector<std::string>& found, std::vector<std::string>& problems) {
    for (const std::string& p : found)
        if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
}

WrittenFile write(const art::Image& image, const std::string& path, const Options& options) {
    const art::PngEncoding encoding = options.small_pictures ? art::PngEncoding::small : art::PngEncoding::fast;
    const std::vector<std::uint8_t> bytes = art::encode_png(image, encoding);
    if (bytes.empty()) throw std::runtime_error("cannot write " + escaped(path) + ": the picture could not be encoded as PNG");
    write_whole_file(path, bytes.data(), bytes.size());
    return {.path = path, .width = image.width, .height = image.height, .bytes = bytes.size()};
}

// A frame is due at the first update at or after its time.
constexpr double time_slack = 1e-9;

}  // namespace

AnimationRecorder::AnimationRecorder(Session& session) : session_(session) {}

AnimationRecorder::~AnimationRecorder() = default;

Session::FrameHook AnimationRecorder::hook() {
    return [this](double seconds) { after_frame(seconds); };
}

void AnimationRecorder::after_frame(double seconds) {
    const Options& options = session_.options();
    if (seconds + time_slack < static_cast<double>(frames_) / options.fps) return;
    Frame frame = render_panel_frame(session_.host(), *session_.panel(),
                                     {.night = session_.night(), .scale = options.scale});
    keep_problems(frame.problems, problems_);
    if (!writer_) {
        writer_ = std::make_unique<AnimationWriter>(options.animation, frame.width, frame.height);
        width_ = frame.width;
        height_ = frame.height;
    }
    writer_->add_xrgb(frame.pixels.data(), static_cast<int>(std::lround(frames_ * 1000.0 / options.fps)));
    ++frames_;
}

WrittenFile AnimationRecorder::finish() {
    if (!writer_) throw std::runtime_error(session_.options().animation + ": the run drew no frame");
    const std::size_t bytes = writer_->finish(static_cast<int>(std::lround(frames_ * 1000.0 / session_.options().fps)));
    return {.path = session_.options().animation, .width = width_, .height = height_, .bytes = bytes, .frames = frames_};
}

long AnimationRecorder::frames_in_run() const {
    const Scenario* scenario = session_.scenario();
    if (scenario == nullptr) return 0;
    return static_cast<long>(std::floor(scenario->end * session_.options().fps + time_slack)) + 1;
}

std::vector<std::string> draw_pictures(Session& session, std::vector<WrittenFile>* written) {
    const auto wrote = [&](WrittenFile file) {
        if (written != nullptr) written->push_back(std::move(file));
    };
    const Options& options = session.options();
    Host& host = session.host();
    std::vector<std::string> problems;
    if (!options.png.empty()) {
        Picture picture;
        const RenderOptions look{.night = session.night(), .scale = options.scale};
        if (session.panel() && options.gauge.empty()) {
            picture = render_panel(host, *session.panel(), look);
        } else {
            Module* m = options.gauge.empty() ? host.modules().front() : host.find(options.gauge);
            if (m == nullptr) throw std::runtime_error("--gauge: no module " + escaped(options.gauge) + " loaded");
            picture = render(host, *m, look);
        }
        keep_problems(picture.problems, problems);
        wrote(write(picture.image, options.png, options));
    }
    if (!options.sheet.empty()) {
        std::vector<SheetEntry> entries;
        for (Module* m : host.modules()) {
            Picture day = render(host, *m, {.night = false, .scale = options.scale});
            keep_problems(day.problems, problems);
            entries.push_back({m->name, std::move(day.image), {}});
        }
        session.set_light(1);
        host.frame();
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].night = render(host, *host.modules()[i], {.night = true, .scale = options.scale}).image;
        wrote(write(contact_sheet(entries), options.sheet, options));
    }
    return problems;
}

}  // namespace bench
