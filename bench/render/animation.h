// Animations of a run, written frame by frame: an animated WebP through the
// distribution's libwebp, or an H.264 MP4 through its FFmpeg libraries
// (libavcodec, libavformat), chosen by the file's extension; and both read
// back, for the tests.
//
// The WebP is differenced here: each frame is compared with the one before
// in 8 x 8 blocks, and only the rectangle of the blocks that changed is
// coded, its unchanged blocks transparent. Frames are then independent of
// each other and are coded on every core, in any order; the file is put
// together in frame order, so that it is the same whatever the number of
// cores.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/bmp.h"

namespace bench {

struct FrameBox;

// How frames are coded.
struct AnimationCoding {
    int quality = 80;       // lossy, 0 (smallest) to 100 (best)
    bool lossless = false;  // every pixel kept (WebP: lossless; MP4: quantiser 0)
    int threads = 0;        // WebP frames coded at once; 0: one per core this process may use
};

class AnimationWriter {
public:
    // Throws std::runtime_error when the encoder cannot start, and for a
    // file name that is neither .webp nor .mp4.
    static std::unique_ptr<AnimationWriter> open(const std::string& path, int width, int height, int fps,
                                                 const AnimationCoding& coding = {});
    virtual ~AnimationWriter() = default;

    // A frame shown from `milliseconds` on, from a render's words (0x00RRGGBB,
    // width x height of them); frames come in time order and all have the
    // size given. `changed`, when given, holds every pixel that may differ
    // from the frame before (a painter's rectangles): the rest is not
    // compared. A frame that shows nothing new lengthens the one before.
    virtual void add_xrgb(const std::uint32_t* pixels, int milliseconds, const std::vector<FrameBox>* changed = nullptr) = 0;
    // The same from an image.
    void add(const art::Image& frame, int milliseconds);
    // The last frame lasts until `milliseconds`. Writes the file and
    // returns its size in bytes; throws std::runtime_error when it cannot
    // be encoded or written.
    virtual std::size_t finish(int milliseconds) = 0;

    int width() const { return width_; }
    int height() const { return height_; }

protected:
    AnimationWriter(std::string path, int width, int height) : path_(std::move(path)), width_(width), height_(height) {}
    std::string path_;
    int width_, height_;
};

// The processors this process may run on.
int usable_cores();

struct DecodedAnimation {
    int width = 0;
    int height = 0;
    std::vector<int> timestamps;     // when each frame ends, in milliseconds
    std::vector<art::Image> frames;  // when asked for
};

// Nothing when the file cannot be read or is not an animated WebP.
std::optional<DecodedAnimation> decode_animation(const std::string& path, bool keep_frames = false);

struct VideoFacts {
    std::string codec;  // e.g. "h264"
    int width = 0, height = 0;
    long frames = 0;  // decoded
    double seconds = 0;
    std::optional<art::Image> last;  // the last frame, as RGB
};

// Nothing when the file cannot be read or holds no video.
std::optional<VideoFacts> read_video(const std::string& path);

}  // namespace bench
