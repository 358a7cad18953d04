// The pictures a run asks for: --png (one module, or the whole panel; day
// or night), --sheet (every module, day and night, on one sheet) and
// --animation (the run of a scenario, frame by frame).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "session/run.h"

namespace bench {

class AnimationWriter;
class Painter;

// Records --animation while the run goes: one frame of the whole panel
// every 1 / fps simulated seconds, from the first frame of the run or
// --from, up to --to; each frame painted where it changed only. Draws --png
// at --at, the first frame at or after that time.
class AnimationRecorder {
public:
    explicit AnimationRecorder(Session& session);
    ~AnimationRecorder();
    Session::FrameHook hook();
    // Writes the file; throws std::runtime_error when it cannot.
    void finish();
    long frames() const { return frames_; }
    const std::vector<std::string>& problems() const { return problems_; }

private:
    void after_frame(double seconds);

    Session& session_;
    std::unique_ptr<Painter> painter_;
    std::unique_ptr<AnimationWriter> writer_;
    bool still_drawn_ = false;
    long frames_ = 0;
    std::vector<std::string> problems_;
};

// Draws and writes them after the run. Returns the problems the drawing met
// (bitmaps a gauge names and does not carry); throws std::runtime_error when
// a file cannot be written. The sheet's night half sets "Light" to 1 and
// runs one more frame. A --png with --at was drawn by the recorder.
std::vector<std::string> draw_pictures(Session& session);

}  // namespace bench
