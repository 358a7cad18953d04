/*
 * Turns a run into picture files: a PNG, a day and night contact sheet and an animation. While the
 * run goes, the session calls the recorder's hook after each frame, and the recorder takes the
 * still and the animation frames as they fall due; its finish() must follow the run to complete
 * the animation. draw_pictures() then handles what needs no set moment. The --at option decides
 * which of the two draws --png, so it is drawn once.
 */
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

// Keeps first-seen order and one entry per distinct text; otherwise a bitmap missing from a gauge
// would be listed again for every animation frame.
void keep_problems(const std::vector<std::string>& found, std::vector<std::string>& problems) {
    for (const std::string& p : found)
        if (std::find(problems.begin(), problems.end(), p) == problems.end()) problems.push_back(p);
}

// The picture is encoded in memory first, so a failed encoding throws before the output path is
// touched.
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

AnimationRecorder::AnimationRecorder(Session& session) : session_(session), painter_(std::make_unique<Painter>()) {}

// Defined here because the header only forward-declares Painter and AnimationWriter, and
// unique_ptr needs the complete types to delete them.
AnimationRecorder::~AnimationRecorder() = default;

Session::FrameHook AnimationRecorder::hook() {
    // The hook holds a bare pointer to this recorder, which must therefore outlive every call of
    // it.
    return [this](double seconds) { after_frame(seconds); };
}

void AnimationRecorder::after_frame(double seconds) {
    const Options& options = session_.options();
    if (options.at && !still_ && seconds + time_slack >= *options.at) {
        Picture still = render_panel(session_.host(), *session_.panel(), {.night = session_.night(), .scale = options.scale});
        keep_problems(still.problems, problems_);
        still_ = write(still.image, options.png, options);
    }
    // Comes after the still, so --at works without an animation.
    if (options.animation.empty()) return;
    const double from = options.from.value_or(0.0);
    // The due time is computed from the frame count, not by adding intervals, so rounding does not
    // build up: from 2 s at 25 fps, frame 50 is due at 4 s. One call adds at most one frame.
    if (seconds + time_slack < from + static_cast<double>(frames_) / options.fps) return;
    if (options.to && seconds > *options.to + time_slack) return;
    Panel& panel = *session_.panel();
    const std::vector<FrameBox>& painted =
        painter_->paint(session_.host(), panel.gauges(), panel.layout().width, panel.layout().height, panel.layout().paint,
                        {.night = session_.night(), .scale = options.scale});
    const Frame& frame = painter_->frame();
    keep_problems(frame.problems, problems_);
    // Opened at the first painted frame, because only then is the scaled size known.
    if (!writer_) {
        writer_ = AnimationWriter::open(options.animation, frame.width, frame.height, options.fps,
                                        {.quality = options.quality, .lossless = options.lossless});
        width_ = frame.width;
        height_ = frame.height;
    }
    // Timestamps start at 0 whatever --from is, each rounded from its index: at 30 fps they run 0,
    // 33, 67, 100 ms.
    writer_->add_xrgb(frame.pixels.data(), static_cast<int>(std::lround(frames_ * 1000.0 / options.fps)), &painted);
    ++frames_;
}

std::vector<WrittenFile> AnimationRecorder::finish() {
    const Options& options = session_.options();
    if (options.at && !still_)
        throw std::runtime_error("--at " + formatted("%g", *options.at) + ": the scenario ends at " +
                                 formatted("%g", session_.seconds()) + " s, before it");
    std::vector<WrittenFile> written;
    if (still_) written.push_back(*still_);
    if (options.animation.empty()) return written;
    // Happens, for example, when --from lies past the end of the run.
    if (!writer_) throw std::runtime_error(options.animation + ": the run drew no frame");
    // This is when the next frame would have started: 30 frames at 30 fps give 1000 ms, one
    // interval after the last frame's 967.
    const std::size_t bytes = writer_->finish(static_cast<int>(std::lround(frames_ * 1000.0 / options.fps)));
    written.push_back({.path = options.animation, .width = width_, .height = height_, .bytes = bytes, .frames = frames_});
    return written;
}

long AnimationRecorder::frames_in_run() const {
    const Scenario* scenario = session_.scenario();
    if (scenario == nullptr) return 0;
    const Options& options = session_.options();
    const double from = options.from.value_or(0.0), to = std::min(options.to.value_or(scenario->end), scenario->end);
    if (to < from) return 0;
    // Both ends count, hence the 1: 0 to 2 s at 10 fps makes 21 frames. The slack keeps a product
    // such as 0.29 * 100, just under 29 in floating point, from losing a frame.
    return static_cast<long>(std::floor((to - from) * options.fps + time_slack)) + 1;
}

std::vector<std::string> draw_pictures(Session& session, std::vector<WrittenFile>* written) {
    const auto wrote = [&](WrittenFile file) {
        if (written != nullptr) written->push_back(std::move(file));
    };
    const Options& options = session.options();
    Host& host = session.host();
    std::vector<std::string> problems;
    if (!options.png.empty() && !options.at) {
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
        // Every day picture, and the --png above, must be drawn by now: the light stays on
        // afterwards, and the extra frame lets the gauges respond to it.
        session.set_light(1);
        host.frame();
        // Entries were pushed in module order, so index i names the same module in both lists.
        for (std::size_t i = 0; i < entries.size(); ++i)
            entries[i].night = render(host, *host.modules()[i], {.night = true, .scale = options.scale}).image;
        wrote(write(contact_sheet(entries), options.sheet, options));
    }
    return problems;
}

}  // namespace bench
