#include "render/animation.h"

#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <stdexcept>

#include "render/whole_file.h"

namespace bench {

namespace {

// Lossy at a quality that keeps lettering and needle edges clean.
constexpr float frame_quality = 80.0f;

std::vector<std::uint8_t> rgb_bytes(const art::Image& image) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(image.width) * image.height * 3);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const art::Rgb c = image.at(x, y);
            bytes.insert(bytes.end(), {c.r, c.g, c.b});
        }
    return bytes;
}

}  // namespace

struct AnimationWriter::Encoder {
    WebPAnimEncoder* encoder = nullptr;
    WebPConfig config;
    ~Encoder() { WebPAnimEncoderDelete(encoder); }
};

AnimationWriter::AnimationWriter(std::string path, int width, int height)
    : path_(std::move(path)), width_(width), height_(height), encoder_(std::make_unique<Encoder>()) {
    WebPAnimEncoderOptions options;
    if (!WebPAnimEncoderOptionsInit(&options) || !WebPConfigInit(&encoder_->config))
        throw std::runtime_error(path_ + ": the WebP library is not the version the bench was built with");
    options.anim_params.loop_count = 0;
    encoder_->config.quality = frame_quality;
    encoder_->config.method = 4;
    encoder_->encoder = WebPAnimEncoderNew(width, height, &options);
    if (encoder_->encoder == nullptr) throw std::runtime_error(path_ + ": cannot start a WebP animation");
}

AnimationWriter::~AnimationWriter() = default;

void AnimationWriter::add(const art::Image& frame, int milliseconds) {
    if (frame.width != width_ || frame.height != height_)
        throw std::runtime_error(path_ + ": a frame of another size than the animation's");
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    const std::vector<std::uint8_t> rgb = rgb_bytes(frame);
    const bool ok = WebPPictureImportRGB(&picture, rgb.data(), width_ * 3) &&
                    WebPAnimEncoderAdd(encoder_->encoder, &picture, milliseconds, &encoder_->config);
    WebPPictureFree(&picture);
    if (!ok) throw std::runtime_error(path_ + ": WebP: " + WebPAnimEncoderGetError(encoder_->encoder));
}

void AnimationWriter::add_xrgb(const std::uint32_t* pixels, int milliseconds) {
    WebPPicture picture;
    WebPPictureInit(&picture);
    picture.use_argb = 1;
    picture.width = width_;
    picture.height = height_;
    // 0x00RRGGBB in memory: blue, green, red, unused.
    const bool ok = WebPPictureImportBGRX(&picture, reinterpret_cast<const std::uint8_t*>(pixels), width_ * 4) &&
                    WebPAnimEncoderAdd(encoder_->encoder, &picture, milliseconds, &encoder_->config);
    WebPPictureFree(&picture);
    if (!ok) throw std::runtime_error(path_ + ": WebP: " + WebPAnimEncoderGetError(encoder_->encoder));
}

std::size_t AnimationWriter::finish(int milliseconds) {
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAdd(encoder_->encoder, nullptr, milliseconds, nullptr) ||
        !WebPAnimEncoderAssemble(encoder_->encoder, &data))
        throw std::runtime_error(path_ + ": WebP: " + WebPAnimEncoderGetError(encoder_->encoder));
    // The bytes belong to the library until cleared, also when the file
    // cannot be written.
    try {
        write_whole_file(path_, data.bytes, data.size);
    } catch (...) {
        WebPDataClear(&data);
        throw;
    }
    const std::size_t size = data.size;
    WebPDataClear(&data);
    return size;
}

std::optional<DecodedAnimation> decode_animation(const std::string& path, bool keep_frames) {
    std::optional<std::vector<std::uint8_t>> bytes = art::read_file(path);
    if (!bytes) return std::nullopt;
    WebPData data{bytes->data(), bytes->size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return std::nullopt;
    options.color_mode = MODE_RGBA;
    WebPAnimDecoder* decoder = WebPAnimDecoderNew(&data, &options);
    if (decoder == nullptr) return std::nullopt;
    WebPAnimInfo info;
    DecodedAnimation animation;
    if (WebPAnimDecoderGetInfo(decoder, &info)) {
        animation.width = static_cast<int>(info.canvas_width);
        animation.height = static_cast<int>(info.canvas_height);
        while (WebPAnimDecoderHasMoreFrames(decoder)) {
            std::uint8_t* pixels = nullptr;
            int timestamp = 0;
            if (!WebPAnimDecoderGetNext(decoder, &pixels, &timestamp)) break;
            animation.timestamps.push_back(timestamp);
            if (!keep_frames) continue;
            art::Image image(animation.width, animation.height);
            for (int y = 0; y < animation.height; ++y)
                for (int x = 0; x < animation.width; ++x) {
                    const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * animation.width + x) * 4;
                    image.at(x, y) = {p[0], p[1], p[2]};
                }
            animation.frames.push_back(std::move(image));
        }
    }
    WebPAnimDecoderDelete(decoder);
    return animation;
}

}  // namespace bench
