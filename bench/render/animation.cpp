/*
 * Turns a run's frames into an animated WebP or an H.264 MP4, and reads either back.
 * AnimationWriter::open picks the writer by the file's name; the caller gives frames in time order
 * and ends with finish, which writes the file. The WebP writer cuts each frame down to the blocks
 * that differ from the pixels last shown and queues them for worker threads, so durations and
 * coding errors are settled only in finish. The MP4 writer feeds its encoder on the caller's
 * thread at a constant rate, repeating the last frame to fill time, while the muxer writes into
 * memory. Both keep the previous frame between calls, which is what lets a frame come with a list
 * of changed boxes.
 */
#include "render/animation.h"

#include <sched.h>
#include <webp/demux.h>
#include <webp/encode.h>
#include <webp/mux.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "render/render.h"
#include "render/whole_file.h"

namespace bench {

// Counts the affinity mask rather than the machine's processors, so a process bound to 4 of 64
// cores gets 4. The call fails where the kernel's mask is larger than cpu_set_t; the standard
// library's count then stands in, and as that may be 0 the result is held to at least 1.
int usable_cores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return std::max(1u, std::thread::hardware_concurrency());
}

void AnimationWriter::add(const art::Image& frame, int milliseconds) {
    // add_xrgb gets a bare pointer and cannot check the size itself, so a wrong frame must be
    // stopped here before it is read past its end.
    if (frame.width != width_ || frame.height != height_)
        throw std::runtime_error(path_ + ": a frame of another size than the animation's");
    std::vector<std::uint32_t> words(frame.pixels.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        const art::Rgb c = frame.pixels[i];
        // Red 0x12, green 0x34, blue 0x56 become 0x00123456; the top byte stays 0.
        words[i] = (std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b;
    }
    // Without a list of changed boxes the writer looks at the whole frame.
    add_xrgb(words.data(), milliseconds);
}

namespace {

// Only the path is lowered, so the extension must be given in lower case: "RUN.WEBP" ends with
// ".webp". The cast to unsigned char is needed because tolower is undefined for negative values,
// which bytes above 127 would be where char is signed.
bool ends_with(const std::string& path, const char* extension) {
    const std::size_t n = std::strlen(extension);
    if (path.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(path[path.size() - n + i])) != extension[i]) return false;
    return true;
}

// ---- WebP, differenced ------------------------------------------------------------

constexpr int block = 8;
// Comparisons leave out the top byte, so two words that differ only there count as the same pixel.
constexpr std::uint32_t rgb_mask = 0x00FFFFFFu;

// One frame's changed rectangle, ARGB (unchanged blocks transparent), and
// once coded, its bytes.
struct Piece {
    int x = 0, y = 0, width = 0, height = 0;
    int start = 0;  // milliseconds
    // The first piece covers the whole canvas and replaces it; later ones are blended over what is
    // there.
    bool first = false;
    std::vector<std::uint32_t> argb;
    std::vector<std::uint8_t> coded;
    // Empty when the coding succeeded; finish throws it otherwise.
    std::string error;
};

// Runs on a worker thread, where an escaping exception would end the process, so a library failure
// comes back as text in error with no bytes.
std::vector<std::uint8_t> code_piece(const Piece& piece, const AnimationCoding& coding, std::string& error) {
    WebPConfig config;
    WebPPicture picture;
    if (!WebPConfigInit(&config) || !WebPPictureInit(&picture)) {
        error = "the WebP library is not the version the bench was built with";
        return {};
    }
    if (coding.lossless) {
        // The preset switches lossless coding on but also sets quality and method, so it has to
        // come before the two lines that replace them.
        WebPConfigLosslessPreset(&config, 6);
        config.quality = 50;  // effort, not loss: quick and still small
        config.method = 2;
    } else {
        config.quality = static_cast<float>(std::clamp(coding.quality, 0, 100));
        config.method = 4;
    }
    config.thread_level = 0;  // the cores are taken by the frames
    // Makes the import below keep the words as ARGB instead of converting them to YUV at once.
    picture.use_argb = 1;
    picture.width = piece.width;
    picture.height = piece.height;
    WebPMemoryWriter writer;
    WebPMemoryWriterInit(&writer);
    picture.writer = WebPMemoryWrite;
    picture.custom_ptr = &writer;
    // ARGB words in memory: blue, green, red, alpha.
    const bool ok = WebPPictureImportBGRA(&picture, reinterpret_cast<const std::uint8_t*>(piece.argb.data()),
                                          piece.width * 4) &&
                    WebPEncode(&config, &picture);
    if (!ok) error = "WebP cannot code a frame (error " + std::to_string(picture.error_code) + ")";
    // On failure the range is empty, whatever part of a file the encoder had already written.
    std::vector<std::uint8_t> bytes(writer.mem, writer.mem + (ok ? writer.size : 0));
    WebPPictureFree(&picture);
    WebPMemoryWriterClear(&writer);
    return bytes;
}

// Codes pieces on worker threads; each piece's bytes depend on the piece
// alone.
class Coders {
public:
    // Needs at least one thread: with none, the limit in add would be 0 and its wait would never
    // end.
    Coders(int threads, AnimationCoding coding) : coding_(coding) {
        // Started in the body and not in the initialiser list, because work uses the mutex,
        // conditions and queue, which are declared after workers_ and are all built by now.
        for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { work(); });
    }
    ~Coders() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex, so that a worker between testing its condition and going to
            // sleep cannot miss it.
            stopping_ = true;
        }
        wake_.notify_all();
        for (std::thread& t : workers_) t.join();
    }

    // Waits while as many pieces as twice the workers are still uncoded.
    void add(Piece* piece) {
        std::unique_lock lock(mutex_);
        // This bounds the memory held in uncoded pixels: with 4 workers the caller stops at 8
        // pending pieces, queued or in work, until one is done.
        done_.wait(lock, [&] { return pending_ < 2 * workers_.size(); });
        queue_.push_back(piece);
        ++pending_;
        wake_.notify_one();
    }
    // Once this returns, the coded bytes and errors of all the pieces added so far can be read
    // without the lock, as workers count a piece done only after storing them.
    void wait_all() {
        std::unique_lock lock(mutex_);
        done_.wait(lock, [&] { return pending_ == 0; });
    }

private:
    void work() {
        for (;;) {
            Piece* piece = nullptr;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
                // An empty queue here means that the wait ended because of stopping_.
                if (queue_.empty()) return;
                piece = queue_.front();
                queue_.pop_front();
            }
            // Done outside the lock, which is what lets the workers code at the same time.
            piece->coded = code_piece(*piece, coding_, piece->error);
            // The pixels are given back at once; otherwise a long animation would hold every
            // frame's until finish.
            piece->argb = {};
            {
                std::lock_guard lock(mutex_);
                // Comes after the results are stored and under the mutex, so that a caller who
                // sees the count fall also sees the results.
                --pending_;
            }
            // Wakes both kinds of waiter, add for a free place and wait_all for a count of 0.
            done_.notify_all();
        }
    }

    AnimationCoding coding_;
    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Piece*> queue_;
    // Pieces queued or being coded, so it can be above 0 while queue_ is empty.
    std::size_t pending_ = 0;
    bool stopping_ = false;
};

// Keeps the source pixels of the picture as shown so far and turns each new frame into at most one
// Piece. Pieces stay in pieces_ in frame order however the workers finish them, and finish reads
// them in that order.
class WebpWriter : public AnimationWriter {
public:
    WebpWriter(std::string path, int width, int height, const AnimationCoding& coding)
        : AnimationWriter(std::move(path), width, height),
          coders_(coding.threads > 0 ? coding.threads : usable_cores(), coding),
          columns_((width + block - 1) / block),
          rows_((height + block - 1) / block),
          shown_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height)),
          changed_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)) {
        // Tried here so that a library mismatch shows when the animation is opened, not when its
        // first piece is coded.
        WebPConfig config;
        if (!WebPConfigInit(&config)) throw std::runtime_error(path_ + ": the WebP library is not the version the bench was built with");
    }

    void add_xrgb(const std::uint32_t* pixels, int milliseconds, const std::vector<FrameBox>* changed) override {
        // With nothing shown yet there is nothing to compare with, so the first frame is taken
        // whole and opaque and the changed boxes are ignored.
        if (pieces_.empty()) {
            std::copy(pixels, pixels + shown_.size(), shown_.begin());
            auto piece = std::make_unique<Piece>(Piece{.width = width_, .height = height_, .start = milliseconds, .first = true});
            piece->argb.resize(shown_.size());
            for (std::size_t i = 0; i < shown_.size(); ++i) piece->argb[i] = 0xFF000000u | (pixels[i] & rgb_mask);
            return push(std::move(piece));
        }
        std::fill(changed_.begin(), changed_.end(), false);
        const FrameBox whole{0, 0, width_, height_};
        bool any = false;
        // The bounds start inside out, so the first changed block sets all four.
        int bx0 = columns_, by0 = rows_, bx1 = -1, by1 = -1;
        // The choice between the two lists yields a temporary copy, which lives as long as the
        // loop.
        for (const FrameBox& box : changed ? *changed : std::vector<FrameBox>{whole}) {
            // From the block of the box's first pixel to that of its last: x 5 and width 10 end at
            // pixel 14, so columns 5 / 8 = 0 to 14 / 8 = 1 are looked at. Parts beyond the right
            // or bottom edge are cut off.
            for (int by = box.y / block; by <= (box.y + box.height - 1) / block && by < rows_; ++by)
                for (int bx = box.x / block; bx <= (box.x + box.width - 1) / block && bx < columns_; ++bx) {
                    // Boxes may overlap; a block already marked is not compared again.
                    if (changed_[index(bx, by)] || !block_differs(pixels, bx, by)) continue;
                    changed_[index(bx, by)] = true;
                    any = true;
                    bx0 = std::min(bx0, bx);
                    by0 = std::min(by0, by);
                    bx1 = std::max(bx1, bx);
                    by1 = std::max(by1, by);
                }
        }
        // No piece is made, so the next one's start, or the end given to finish, stretches the
        // piece before over this time.
        if (!any) return;  // the frame before lasts longer
        // Frame offsets are even in the file's format.
        const int x0 = (bx0 * block) & ~1, y0 = (by0 * block) & ~1;
        // Blocks at the edge may be cut short: at width 100 the last one spans 96 to 104 and is
        // clipped to 100.
        const int x1 = std::min(width_, (bx1 + 1) * block), y1 = std::min(height_, (by1 + 1) * block);
        auto piece = std::make_unique<Piece>(Piece{.x = x0, .y = y0, .width = x1 - x0, .height = y1 - y0, .start = milliseconds});
        // Zero is fully transparent, so blocks skipped below let the canvas show through.
        piece->argb.assign(static_cast<std::size_t>(piece->width) * static_cast<std::size_t>(piece->height), 0u);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const std::size_t at = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + x;
                if (!changed_[index(x / block, y / block)]) continue;
                piece->argb[static_cast<std::size_t>(y - y0) * static_cast<std::size_t>(piece->width) + (x - x0)] =
                    0xFF000000u | (pixels[at] & rgb_mask);
                // Holds the source pixel, not what lossy coding makes of it, so coding loss is
                // never taken for a change.
                shown_[at] = pixels[at];
            }
        push(std::move(piece));
    }

    // Waits for the workers, gives each piece its duration and puts the file together in frame
    // order.
    std::size_t finish(int milliseconds) override {
        coders_.wait_all();
        if (pieces_.empty()) throw std::runtime_error(path_ + ": no frame to write");
        WebPMux* mux = WebPMuxNew();
        if (mux == nullptr) throw std::runtime_error(path_ + ": cannot start a WebP animation");
        // Frees the mux before throwing; control does not come back from it, so the checks below
        // need no return.
        const auto fail = [&](const std::string& what) {
            WebPMuxDelete(mux);
            throw std::runtime_error(path_ + ": WebP: " + what);
        };
        // A loop count of 0 repeats the animation without end.
        const WebPMuxAnimParams params{.bgcolor = 0xFFFFFFFFu, .loop_count = 0};
        if (WebPMuxSetAnimationParams(mux, &params) != WEBP_MUX_OK) fail("cannot set the animation's parameters");
        for (std::size_t i = 0; i < pieces_.size(); ++i) {
            const Piece& p = *pieces_[i];
            if (!p.error.empty()) fail(p.error);
            // A piece lasts until the next one starts. Pieces at 0 and 40 with an end of 100 last
            // 40 and 60 ms; an end at or before the last start still gives that piece 1 ms.
            const int end = i + 1 < pieces_.size() ? pieces_[i + 1]->start : std::max(milliseconds, p.start + 1);
            WebPMuxFrameInfo frame{};
            frame.bitstream = {p.coded.data(), p.coded.size()};
            frame.x_offset = p.x;
            frame.y_offset = p.y;
            frame.duration = std::max(1, end - p.start);
            frame.id = WEBP_CHUNK_ANMF;
            // Each frame stays on the canvas, since the next one codes only what differs from it.
            frame.dispose_method = WEBP_MUX_DISPOSE_NONE;
            frame.blend_method = p.first ? WEBP_MUX_NO_BLEND : WEBP_MUX_BLEND;
            // The 0 tells the mux not to copy the bytes, so the pieces must live until the file is
            // assembled.
            if (WebPMuxPushFrame(mux, &frame, 0) != WEBP_MUX_OK) fail("cannot add frame " + std::to_string(i + 1));
        }
        if (WebPMuxSetCanvasSize(mux, width_, height_) != WEBP_MUX_OK) fail("cannot size the canvas");
        WebPData data;
        WebPDataInit(&data);
        if (WebPMuxAssemble(mux, &data) != WEBP_MUX_OK) fail("cannot put the file together");
        // The assembled data has a buffer of its own, so the mux can go first.
        WebPMuxDelete(mux);
        try {
            write_whole_file(path_, data.bytes, data.size);
        } catch (...) {
            // The buffer belongs to the caller of the mux library and has to be freed on the
            // failing path too.
            WebPDataClear(&data);
            throw;
        }
        const std::size_t size = data.size;
        WebPDataClear(&data);
        return size;
    }

private:
    std::size_t index(int bx, int by) const { return static_cast<std::size_t>(by) * static_cast<std::size_t>(columns_) + bx; }

    // Compares one block, clipped to the frame, with the picture last shown, and stops at the
    // first pixel that differs.
    bool block_differs(const std::uint32_t* pixels, int bx, int by) const {
        const int x0 = bx * block, x1 = std::min(width_, x0 + block);
        for (int y = by * block; y < std::min(height_, (by + 1) * block); ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_);
            for (int x = x0; x < x1; ++x)
                if (((pixels[row + x] ^ shown_[row + x]) & rgb_mask) != 0) return true;
        }
        return false;
    }

    void push(std::unique_ptr<Piece> piece) {
        pieces_.push_back(std::move(piece));
        // The plain pointer stays good while pieces_ grows, because the vector moves the
        // unique_ptr and not the Piece.
        coders_.add(pieces_.back().get());
    }

    Coders coders_;
    // Rounded up, so that a partial block counts: width 100 gives (100 + 7) / 8 = 13 columns.
    int columns_, rows_;
    std::vector<std::uint32_t> shown_;  // the last frame's pixels
    std::vector<bool> changed_;         // per block, this frame
    std::vector<std::unique_ptr<Piece>> pieces_;
};

// ---- MP4, H.264 -------------------------------------------------------------------

std::string av_message(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// x264's output depends on its number of threads, not on the machine: a
// fixed number gives the same file everywhere.
constexpr int video_threads = 8;

// Keeps the current frame three ways: padded_ as words at the coded size, the planes converted
// from it, and frame_, refilled for each encoding. A frame is repeated by encoding the planes
// again, so they must not change until the time before the new frame has been filled.
class Mp4Writer : public AnimationWriter {
public:
    Mp4Writer(std::string path, int width, int height, int fps, const AnimationCoding& coding)
        : AnimationWriter(std::move(path), width, height),
          fps_(std::max(1, fps)),
          // 4:2:0 takes even sizes: a last column or row is repeated.
          coded_width_((width + 1) & ~1),
          coded_height_((height + 1) & ~1) {
        try {
            start(coding);
        } catch (...) {
            // The destructor does not run for an object whose constructor throws, so what start
            // had allocated is released here.
            release();
            throw;
        }
    }
    ~Mp4Writer() override { release(); }

    void add_xrgb(const std::uint32_t* pixels, int milliseconds, const std::vector<FrameBox>* changed) override {
        // Constant frame rate: each frame is shown for its share of the
        // time from the one before, as whole frames.
        const long due = std::lround(milliseconds * fps_ / 1000.0);
        if (last_ && due > next_pts_) {
            // In that example the old frame is encoded again as 1 and 2. This must precede the
            // copying below, which overwrites it.
            for (long pts = next_pts_; pts < due; ++pts) encode_last(pts);
        }
        const FrameBox whole{0, 0, width_, height_};
        // The first frame is copied whole even when boxes are given, as padded_ holds no picture
        // yet.
        for (const FrameBox& box : changed && last_ ? *changed : std::vector<FrameBox>{whole}) {
            // The repeated last row and column change with the frame's.
            const int y_end = box.y + box.height == height_ ? coded_height_ : box.y + box.height;
            for (int y = box.y; y < y_end; ++y) {
                const std::uint32_t* from = pixels + static_cast<std::size_t>(std::min(y, height_ - 1)) * width_;
                std::uint32_t* to = padded_.data() + static_cast<std::size_t>(y) * coded_width_;
                std::copy(from + box.x, from + box.x + box.width, to + box.x);
                if (coded_width_ > width_ && box.x + box.width == width_) to[width_] = from[width_ - 1];
            }
            // One column wider, to take in the repeated one; to_yuv cuts off what lies beyond the
            // coded width.
            to_yuv({box.x, box.y, box.width + 1, y_end - box.y});
        }
        last_ = true;
        // Frames closer together than one step are not dropped: one due at a number already used
        // takes the next free one, which also keeps the numbers rising.
        encode_last(std::max(due, next_pts_));
    }

    // Repeats the last frame up to the end, drains the encoder and only then writes the trailer,
    // which needs every packet's size and time. A drained encoder takes no more frames, so nothing
    // can be added afterwards.
    std::size_t finish(int milliseconds) override {
        if (!last_) throw std::runtime_error(path_ + ": no frame to write");
        const long end = std::lround(milliseconds * fps_ / 1000.0);
        for (long pts = next_pts_; pts < end; ++pts) encode_last(pts);
        send(nullptr);
        if (int e = av_write_trailer(format_); e < 0) throw std::runtime_error(path_ + ": " + av_message(e));
        // Bytes may still sit in the I/O buffer; file_ has to hold them all before it is written
        // out.
        avio_flush(format_->pb);
        // Written as every output is: whole or not at all, or into a pipe.
        write_whole_file(path_, file_.bytes.data(), file_.bytes.size());
        return file_.bytes.size();
    }

private:
    // Sets up muxer, encoder and buffers in the order they depend on each other. It may throw at
    // any step, as release copes with whatever has been allocated by then.
    void start(const AnimationCoding& coding) {
        av_log_set_level(AV_LOG_ERROR);  // the encoder's report of every run
        if (avformat_alloc_output_context2(&format_, nullptr, "mp4", path_.c_str()) < 0 || format_ == nullptr)
            throw std::runtime_error(path_ + ": cannot start an MP4 file");
        // Asked for by name first, because the preset, qp and crf options set below are its own.
        const AVCodec* codec = avcodec_find_encoder_by_name("libx264");
        if (codec == nullptr) codec = avcodec_find_encoder(AV_CODEC_ID_H264);
        if (codec == nullptr) throw std::runtime_error(path_ + ": this FFmpeg has no H.264 encoder");
        stream_ = avformat_new_stream(format_, nullptr);
        context_ = avcodec_alloc_context3(codec);
        if (stream_ == nullptr || context_ == nullptr) throw std::runtime_error(path_ + ": out of memory");
        context_->width = coded_width_;
        context_->height = coded_height_;
        context_->time_base = {1, fps_};
        context_->framerate = {fps_, 1};
        // Counted in frames, so key frames are at most ten seconds apart: 300 frames at 30 a
        // second.
        context_->gop_size = 10 * fps_;
        context_->pix_fmt = coding.lossless ? AV_PIX_FMT_YUV444P : AV_PIX_FMT_YUV420P;
        // These tags tell a player how to turn the planes back into RGB. They have to agree with
        // the matrix and range used by luma and the two difference functions, or the colours
        // shift.
        context_->colorspace = AVCOL_SPC_SMPTE170M;
        context_->color_primaries = AVCOL_PRI_SMPTE170M;
        context_->color_trc = AVCOL_TRC_SMPTE170M;
        context_->color_range = AVCOL_RANGE_MPEG;
        context_->thread_count = video_threads;
        // MP4 keeps the H.264 parameter sets in its header instead of in the packets; the encoder
        // must know this before it is opened.
        if (format_->oformat->flags & AVFMT_GLOBALHEADER) context_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        av_opt_set(context_->priv_data, "preset", "veryfast", 0);
        if (coding.lossless) {
            av_opt_set(context_->priv_data, "qp", "0", 0);
        } else {
            // Quality 0 to 100 onto the constant rate factor 40 to 10.
            const int crf = 40 - std::clamp(coding.quality, 0, 100) * 30 / 100;
            av_opt_set(context_->priv_data, "crf", std::to_string(crf).c_str(), 0);
        }
        if (int e = avcodec_open2(context_, codec, nullptr); e < 0)
            throw std::runtime_error(path_ + ": H.264: " + av_message(e));
        // Copied after opening, since the encoder makes its header data only then.
        if (avcodec_parameters_from_context(stream_->codecpar, context_) < 0)
            throw std::runtime_error(path_ + ": cannot describe the video");
        // Only a wish: writing the header may change it, so send converts every packet's times.
        stream_->time_base = context_->time_base;
        // The file is made in memory (the muxer goes back to sizes it wrote
        // before) and written when complete.
        constexpr int chunk = 1 << 16;
        auto* buffer = static_cast<unsigned char*>(av_malloc(chunk));
        if (buffer == nullptr) throw std::runtime_error(path_ + ": out of memory");
        // From here the I/O context holds the buffer, and the address of file_, so the writer must
        // not move; open makes it on the heap.
        format_->pb = avio_alloc_context(buffer, chunk, 1, &file_, nullptr, &InMemory::write, &InMemory::seek);
        if (format_->pb == nullptr) {
            av_free(buffer);
            throw std::runtime_error(path_ + ": out of memory");
        }
        format_->flags |= AVFMT_FLAG_CUSTOM_IO;
        if (int e = avformat_write_header(format_, nullptr); e < 0)
            throw std::runtime_error(path_ + ": " + av_message(e));
        frame_ = av_frame_alloc();
        packet_ = av_packet_alloc();
        if (frame_ == nullptr || packet_ == nullptr) throw std::runtime_error(path_ + ": out of memory");
        // Format and size have to be set first, as av_frame_get_buffer works out the planes from
        // them.
        frame_->format = context_->pix_fmt;
        frame_->width = coded_width_;
        frame_->height = coded_height_;
        if (av_frame_get_buffer(frame_, 0) < 0) throw std::runtime_error(path_ + ": out of memory");
        padded_.resize(static_cast<std::size_t>(coded_width_) * coded_height_);
        // Both coded sides are even, so the quarter is exact: 102 x 102 has 10404 pixels and 51 x
        // 51 = 2601 chroma samples.
        const std::size_t chroma = context_->pix_fmt == AV_PIX_FMT_YUV444P ? padded_.size() : padded_.size() / 4;
        luma_.resize(padded_.size());
        blue_.resize(chroma);
        red_.resize(chroma);
    }

    void encode_last(long pts) {
        // The encoder may still refer to the buffer of an earlier frame; this gives frame_ a
        // buffer of its own before the planes are copied in.
        if (av_frame_make_writable(frame_) < 0) throw std::runtime_error(path_ + ": out of memory");
        fill_frame();
        frame_->pts = pts;
        send(frame_);
        next_pts_ = pts + 1;
    }

    // BT.601 in studio range, in integers: the same on every processor.
    static std::uint8_t luma(std::uint32_t p) {
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        return static_cast<std::uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
    }
    // The weights add up to 0, so any grey gives exactly 128; pure blue gives 112 + 128 = 240.
    static std::uint8_t blue_difference(int r, int g, int b) {
        return static_cast<std::uint8_t>(((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128);
    }
    static std::uint8_t red_difference(int r, int g, int b) {
        return static_cast<std::uint8_t>(((112 * r - 94 * g - 18 * b + 128) >> 8) + 128);
    }

    // The planes kept from frame to frame, converted again only where the
    // frame changed.
    void to_yuv(const FrameBox& box) {
        const bool full_chroma = context_->pix_fmt == AV_PIX_FMT_YUV444P;
        const int step = full_chroma ? 1 : 2;
        const std::size_t w = static_cast<std::size_t>(coded_width_), cw = w / static_cast<std::size_t>(step);
        // Widened to even bounds so that whole 2 x 2 groups are averaged: x 5 and width 4 become
        // columns 4 to 9.
        const int x0 = box.x & ~1, y0 = box.y & ~1;
        const int x1 = std::min(coded_width_, (box.x + box.width + 1) & ~1);
        const int y1 = std::min(coded_height_, (box.y + box.height + 1) & ~1);
        for (int y = y0; y < y1; ++y) {
            const std::uint32_t* row = padded_.data() + static_cast<std::size_t>(y) * w;
            std::uint8_t* out = luma_.data() + static_cast<std::size_t>(y) * w;
            for (int x = x0; x < x1; ++x) out[x] = luma(row[x]);
        }
        for (int y = y0; y < y1; y += step) {
            const std::uint32_t* top = padded_.data() + static_cast<std::size_t>(y) * w;
            // In 4:4:4 the step is 1, so bottom equals top and the four samples below are the same
            // pixel, which the average leaves as it was.
            const std::uint32_t* bottom = top + (step - 1) * w;
            std::uint8_t* u = blue_.data() + static_cast<std::size_t>(y / step) * cw;
            std::uint8_t* v = red_.data() + static_cast<std::size_t>(y / step) * cw;
            for (int x = x0; x < x1; x += step) {
                int r = 0, g = 0, b = 0;
                for (const std::uint32_t p : {top[x], top[x + step - 1], bottom[x], bottom[x + step - 1]}) {
                    r += (p >> 16) & 0xFF;
                    g += (p >> 8) & 0xFF;
                    b += p & 0xFF;
                }
                // Rounds to nearest, halves up: 10, 10, 11, 11 sum to 42, and 44 / 4 = 11.
                r = (r + 2) / 4;
                g = (g + 2) / 4;
                b = (b + 2) / 4;
                u[x / step] = blue_difference(r, g, b);
                v[x / step] = red_difference(r, g, b);
            }
        }
    }

    void fill_frame() {
        const int step = context_->pix_fmt == AV_PIX_FMT_YUV444P ? 1 : 2;
        const auto copy = [](const std::vector<std::uint8_t>& plane, int width, int height, std::uint8_t* to, int stride) {
            // Row by row, because FFmpeg may align the frame's rows and make its stride larger
            // than the width.
            for (int y = 0; y < height; ++y)
                std::memcpy(to + static_cast<std::ptrdiff_t>(y) * stride, plane.data() + static_cast<std::size_t>(y) * width,
                            static_cast<std::size_t>(width));
        };
        copy(luma_, coded_width_, coded_height_, frame_->data[0], frame_->linesize[0]);
        copy(blue_, coded_width_ / step, coded_height_ / step, frame_->data[1], frame_->linesize[1]);
        copy(red_, coded_width_ / step, coded_height_ / step, frame_->data[2], frame_->linesize[2]);
    }

    // Gives the encoder one frame, or null to drain it, then writes every packet that is ready.
    // Emptying it each time means it can accept the next frame.
    void send(AVFrame* frame) {
        if (int e = avcodec_send_frame(context_, frame); e < 0) throw std::runtime_error(path_ + ": H.264: " + av_message(e));
        for (;;) {
            const int e = avcodec_receive_packet(context_, packet_);
            // The first code means that it wants more frames, the second that it is drained;
            // neither is an error.
            if (e == AVERROR(EAGAIN) || e == AVERROR_EOF) return;
            if (e < 0) throw std::runtime_error(path_ + ": H.264: " + av_message(e));
            // Each frame lasts one step: without a duration the file's
            // edit list would end at the last frame's start and leave it out.
            packet_->duration = 1;
            // The duration above counts in the encoder's time base, so it has to be set before
            // this conversion.
            av_packet_rescale_ts(packet_, context_->time_base, stream_->time_base);
            packet_->stream_index = stream_->index;
            // The call takes over the packet's data and leaves it blank, ready for the next one.
            if (int w = av_interleaved_write_frame(format_, packet_); w < 0)
                throw std::runtime_error("cannot write " + path_ + ": " + av_message(w));
        }
    }

    // Works after a start that failed halfway too: FFmpeg's free functions accept null pointers
    // and clear them. The stream belongs to the format context and goes with it.
    void release() {
        av_packet_free(&packet_);
        av_frame_free(&frame_);
        avcodec_free_context(&context_);
        if (format_ != nullptr) {
            if (format_->pb != nullptr) {
                // Freeing the format context does not free a custom I/O context, nor does freeing
                // that free its buffer. The buffer is taken from the context because FFmpeg may
                // have replaced the one first given.
                av_freep(&format_->pb->buffer);
                avio_context_free(&format_->pb);
            }
            avformat_free_context(format_);
            format_ = nullptr;
        }
    }

    // The file's bytes as the muxer writes them, at any place.
    struct InMemory {
        std::vector<std::uint8_t> bytes;
        std::int64_t at = 0;
        static int write(void* opaque, std::uint8_t* data, int size) {
            auto& m = *static_cast<InMemory*>(opaque);
            // Overwrites where the position lies inside the bytes and grows them where it passes
            // their end; a gap left by a seek beyond the end is filled with zeros.
            const std::size_t end = static_cast<std::size_t>(m.at) + static_cast<std::size_t>(size);
            if (m.bytes.size() < end) m.bytes.resize(end);
            std::memcpy(m.bytes.data() + m.at, data, static_cast<std::size_t>(size));
            m.at = static_cast<std::int64_t>(end);
            return size;
        }
        static std::int64_t seek(void* opaque, std::int64_t offset, int whence) {
            auto& m = *static_cast<InMemory*>(opaque);
            const auto size = static_cast<std::int64_t>(m.bytes.size());
            // The force flag may be added to any of the cases and changes nothing in memory.
            // AVSEEK_SIZE asks for the size and leaves the position alone.
            switch (whence & ~AVSEEK_FORCE) {
            case AVSEEK_SIZE: return size;
            case SEEK_SET: break;
            case SEEK_CUR: offset += m.at; break;
            case SEEK_END: offset += size; break;
            default: return -1;
            }
            if (offset < 0) return -1;
            return m.at = offset;
        }
    };

    int fps_;
    int coded_width_, coded_height_;
    InMemory file_;
    AVFormatContext* format_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* context_ = nullptr;
    AVFrame* frame_ = nullptr;
    AVPacket* packet_ = nullptr;
    // The frame at the coded size, with the repeated column and row.
    std::vector<std::uint32_t> padded_;
    std::vector<std::uint8_t> luma_, blue_, red_;
    // Whether a frame has been taken, and so whether the planes hold one to repeat.
    bool last_ = false;
    // The first frame number not yet encoded.
    long next_pts_ = 0;
};

}  // namespace

std::unique_ptr<AnimationWriter> AnimationWriter::open(const std::string& path, int width, int height, int fps,
                                                       const AnimationCoding& coding) {
    if (ends_with(path, ".mp4")) return std::make_unique<Mp4Writer>(path, width, height, fps, coding);
    // Standard output, a device or a pipe says no format: WebP, which is
    // written in one go.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const std::size_t dot = name.find_last_of('.');
    // A leading dot marks a hidden file, not an extension, so ".frames" is written as WebP while
    // "out.gif" is refused.
    if (ends_with(path, ".webp") || path == "-" || dot == std::string::npos || dot == 0)
        return std::make_unique<WebpWriter>(path, width, height, coding);
    throw std::runtime_error(path + ": an animation is written as .webp or .mp4");
}

std::optional<DecodedAnimation> decode_animation(const std::string& path, bool keep_frames) {
    std::optional<std::vector<std::uint8_t>> bytes = art::read_file(path);
    if (!bytes) return std::nullopt;
    // Points into bytes without copying, so bytes must outlive the decoder.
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
            // The pixels are the full canvas after blending, in a buffer the decoder reuses, so
            // they are copied below. A frame that fails to decode ends the list, and those before
            // it are returned.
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

// Decodes the whole stream to count its frames and keep the last. The facts are filled only once a
// decoder is open; every other way through reaches the same clean-up, whose calls accept null.
std::optional<VideoFacts> read_video(const std::string& path) {
    AVFormatContext* format = nullptr;
    // On failure FFmpeg frees the context itself, so there is nothing to release.
    if (avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
    std::optional<VideoFacts> facts;
    AVCodecContext* context = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const AVCodec* codec = nullptr;
    const int stream = avformat_find_stream_info(format, nullptr) >= 0
                           ? av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0)
                           : -1;
    if (stream >= 0 && codec != nullptr && packet != nullptr && frame != nullptr &&
        (context = avcodec_alloc_context3(codec)) != nullptr &&
        avcodec_parameters_to_context(context, format->streams[stream]->codecpar) >= 0 &&
        avcodec_open2(context, codec, nullptr) >= 0) {
        facts = VideoFacts{.codec = codec->name, .width = context->width, .height = context->height};
        if (format->duration > 0) facts->seconds = format->duration / double(AV_TIME_BASE);
        long decoded = 0;
        // Takes every frame that is ready, until the decoder wants more input or is at its end.
        // Each picture replaces the one before, so the last one shown remains.
        const auto take = [&] {
            while (avcodec_receive_frame(context, frame) >= 0) {
                ++decoded;
                art::Image image(frame->width, frame->height);
                SwsContext* rgb = sws_getContext(frame->width, frame->height, static_cast<AVPixelFormat>(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGB24, SWS_POINT, nullptr, nullptr, nullptr);
                if (rgb == nullptr) continue;
                // Written straight into the image, which relies on its pixels being packed red,
                // green, blue bytes, three to a pixel.
                std::uint8_t* planes[1] = {reinterpret_cast<std::uint8_t*>(image.pixels.data())};
                const int strides[1] = {frame->width * 3};
                sws_scale(rgb, frame->data, frame->linesize, 0, frame->height, planes, strides);
                sws_freeContext(rgb);
                facts->last = std::move(image);
            }
        };
        while (av_read_frame(format, packet) >= 0) {
            if (packet->stream_index == stream) {
                // Counts packets for now. If the decoder refuses one because its output is full,
                // frames are taken and the same packet is sent again.
                ++facts->frames;
                while (avcodec_send_packet(context, packet) == AVERROR(EAGAIN)) take();
                take();
            }
            // Packets of other streams, such as sound, are released here too.
            av_packet_unref(packet);
        }
        // A null packet makes the decoder give up the frames it holds back for reordering; without
        // it the last ones would be missing.
        avcodec_send_packet(context, nullptr);
        take();
        if (decoded != facts->frames) facts->frames = decoded;  // a frame the decoder could not show
    }
    avcodec_free_context(&context);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return facts;
}

}  // namespace bench
