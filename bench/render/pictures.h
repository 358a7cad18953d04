// The pictures a run asks for: --png (one module, or the whole panel; day
// or night), --sheet (every module, day and night, on one sheet) and
// --animation (the run of a scenario, frame by frame).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/run.h"

namespace bench {

class AnimationWriter;
class Painter;

// A file a run wrote, for the line that says so.
struct WrittenFile {
    std::string path;  // "-" for standard output
    int width = 0;
    int height = 0;
    std::size_t bytes = 0;
    long frames = 0;  // an animation's; 0 for a picture
};

// Records --animation while the run goes: one frame of the whole panel
// every 1 / fps simulated seconds, from the first frame of the run or
// --from, up to --to; each frame painted where it changed only. Draws --png
// at --at, the first frame at or after that time.
class AnimationRecorder {
public:
    explicit AnimationRecorder(Session& session);
    ~AnimationRecorder();
    Session::FrameHook hook();
    // Writes the animation; throws std::runtime_error when it cannot, or
    // when the run ended before --at. The files the recorder wrote.
    std::vector<WrittenFile> finish();
    long frames() const { return frames_; }
    // The frames the whole run makes (one every 1 / fps simulated seconds,
    // from 0 to the scenario's end); 0 before the run has read its scenario.
    long frames_in_run() const;
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void after_frame(double seconds);

    Session& session_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<AnimationWriter> writer_;
    std::optional<WrittenFile> still_;  // --png at --at
    long frames_ = 0;
    int width_ = 0, height_ = 0;
    std::vector<std::string> problems_;
};

// Draws and writes them after the run. Returns the problems the drawing met
// (bitmaps a gauge names and does not carry); throws std::runtime_error when
// a file cannot be written. The sheet's night half sets "Light" to 1 and
// runs one more frame. A --png with --at was drawn by the recorder.
// `written`, when given, gets one entry per file written.
std::vector<std::string> draw_pictures(Session& session, std::vector<WrittenFile>* written = nullptr);

}  // namespace bench
