// An animated WebP, written frame by frame through the distribution's
// libwebp (its animation encoder), and read back through its decoder.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "art/bmp.h"

namespace bench {

class AnimationWriter {
public:
    // Throws std::runtime_error when the encoder cannot start.
    AnimationWriter(std::string path, int width, int height);
    ~AnimationWriter();
    AnimationWriter(const AnimationWriter&) = delete;
    AnimationWriter& operator=(const AnimationWriter&) = delete;

    // A frame shown from `milliseconds` on; frames come in time order and
    // all have the size given. A frame that shows nothing new lengthens the
    // one before it instead (the encoder's own choice).
    void add(const art::Image& frame, int milliseconds);
    // The same from a render's words (bench::Frame: 0x00RRGGBB, width x
    // height of them), taken as they are.
    void add_xrgb(const std::uint32_t* pixels, int milliseconds);
    // The last frame lasts until `milliseconds`. Writes the file and
    // returns its size in bytes; throws std::runtime_error when it cannot
    // be encoded or written.
    std::size_t finish(int milliseconds);

private:
    struct Encoder;
    std::string path_;
    int width_, height_;
    std::unique_ptr<Encoder> encoder_;
};

struct DecodedAnimation {
    int width = 0;
    int height = 0;
    std::vector<int> timestamps;  // when each frame ends, in milliseconds
    std::vector<art::Image> frames;  // when asked for
};

// Nothing when the file cannot be read or is not an animated WebP.
std::optional<DecodedAnimation> decode_animation(const std::string& path, bool keep_frames = false);

}  // namespace bench
