/*
 * Turns a module's bitmap table into files, in stages that must keep their order. The command
 * line, the table and the fonts are checked first; then each entry is read from its hand-made file
 * or drawn and checked, and its encoded bytes are queued in Staged. A decoded copy of each result
 * is kept, because later bitmaps may name it as what they lie on. Faults go to one shared Report,
 * whose flag is tested between stages, so a run lists as many faults as it can before it stops.
 * Stale bitmaps are removed only after the commit has succeeded.
 */
#include "generator.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "bitmap_list.h"
#include "bmp.h"
#include "fringe_check.h"
#include "layout_check.h"
#include "quantize.h"
#include "text.h"

namespace art {

namespace fs = std::filesystem;

namespace {

// Empty means not given: without override_dir every bitmap is drawn, and without png_dir no PNG is
// made. Only out_dir is required.
struct Options {
    fs::path out_dir, override_dir, png_dir;
};

// Collects what went wrong, one line each, under the module's name.
class Report {
public:
    explicit Report(const char* module) : module_(module ? module : "?") {}
    void fail(const std::string& message) {
        std::fprintf(stderr, "artgen %s: %s\n", module_.c_str(), message.c_str());
        // Never cleared again: callers carry on after a fault to gather more of them, and ask
        // failed() at the end of a stage.
        failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    std::string module_;
    bool failed_ = false;
};

// Gives nothing once a fault is reported, so the caller need only return. In "out --png p", "out"
// matches no option and becomes out_dir, then "--png" selects png_dir and takes "p" as its value.
// An option given twice keeps the last value.
std::optional<Options> parse_options(int argc, const char* const* argv, Report& report) {
    Options options;
    const char* usage = "usage: artgen OUTDIR [--override-dir DIR] [--png DIR]";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Points at the field the option fills, or is null for anything that is not a known
        // option; both options then share the code that takes the value.
        fs::path* value = arg == "--override-dir" ? &options.override_dir
                          : arg == "--png"        ? &options.png_dir
                                                  : nullptr;
        if (value) {
            if (i + 1 >= argc) {
                report.fail(arg + " needs a value; " + usage);
                return std::nullopt;
            }
            *value = argv[++i];
        } else if (arg.starts_with("--") || !options.out_dir.empty()) {
            // Reached by an unknown option and by a second plain argument alike, since only one
            // output directory is accepted.
            report.fail("unexpected argument " + arg + "; " + usage);
            return std::nullopt;
        } else {
            options.out_dir = arg;
        }
    }
    if (options.out_dir.empty()) {
        report.fail(usage);
        return std::nullopt;
    }
    return options;
}

// For example "100x59, 8-bit"; the manifest and the size mismatch message share this form.
std::string describe(int width, int height, int depth) {
    return std::to_string(width) + "x" + std::to_string(height) + ", " + std::to_string(depth) + "-bit";
}

CarriedBitmap carried(const ModuleBitmap& bitmap) { return {bitmap.id, bitmap.width, bitmap.height, bitmap.depth}; }

// Must pass before anything is drawn: the id makes the file name and is the key of the map of
// finished bitmaps, so two entries with one id would claim the same file.
void check_table(const ModuleArt& module, Report& report) {
    std::set<std::uint32_t> ids;
    for (std::size_t i = 0; i < module.count; ++i) {
        const ModuleBitmap& bitmap = module.bitmaps[i];
        const std::string name = bitmap_file_name(bitmap.id);
        if (!ids.insert(bitmap.id).second) report.fail(name + ": listed twice");
        if (const std::string fault = bitmap_fault(carried(bitmap)); !fault.empty()) report.fail(name + ": " + fault);
    }
}

// Artwork drawn in a fallback face would not be ours; better no artwork.
void check_fonts(Report& report) {
    for (Face face : all_faces)
        if (!face_is_available(face))
            report.fail(std::string("the face ") + family(face) + " " + style_name(face) + " resolves to " +
                        resolved_face(face) + "; are the Liberation fonts installed?");
}

// What lies behind a bitmap, from the bitmaps made before it.
std::optional<Backdrop> backdrop_of(const ModuleBitmap& bitmap, const std::map<std::uint32_t, Image>& made,
                                    Report& report) {
    Backdrop backdrop{.colour = bitmap.lies_on.colour};
    // With no bitmap behind, x and y mean nothing and are left at 0; the colour, if there is one,
    // is still passed on.
    if (bitmap.lies_on.bitmap == 0) return backdrop;
    const auto found = made.find(bitmap.lies_on.bitmap);
    if (found == made.end()) {
        report.fail(bitmap_file_name(bitmap.id) + ": lies on " + bitmap_file_name(bitmap.lies_on.bitmap) +
                    ", which is not made before it");
        return std::nullopt;
    }
    // Points into the caller's map rather than copying the pixels. That holds because std::map
    // does not move its elements when others are added; a container that relocates them would
    // leave this dangling.
    backdrop.image = &found->second;
    backdrop.x = bitmap.lies_on.x;
    backdrop.y = bitmap.lies_on.y;
    return backdrop;
}

// The bitmap, or nothing when its layout or its edges fail the checks (each
// fault reported).
std::optional<std::vector<std::uint8_t>> draw(const ModuleBitmap& bitmap, const Backdrop& backdrop, Report& report) {
    Canvas canvas(bitmap.width, bitmap.height);
    // Has to be set before image() is called, which resolves the partly covered pixels against it.
    canvas.set_backdrop(backdrop);
    bitmap.draw(canvas);
    std::vector<std::string> faults = layout_faults(canvas.drawn(), bitmap.width, bitmap.height);
    const Image image = canvas.image();
    const Image partly = canvas.partly_covered();
    // Added to the layout faults rather than returned early, so that one run reports both kinds
    // for the bitmap.
    for (std::string& fault : fringe_faults(image, backdrop, {}, &partly)) faults.push_back(std::move(fault));
    for (const std::string& fault : faults) report.fail(bitmap_file_name(bitmap.id) + ": " + fault);
    if (!faults.empty()) return std::nullopt;
    // The text boxes go to the quantizer along with the pixels, so what the kit recorded while
    // drawing matters here too, not only in the layout check.
    return bitmap.depth == 8 ? encode_bmp8(quantize(image, text_boxes(canvas.drawn()))) : encode_bmp24(image);
}

// The hand-made file, if it is a whole BMP at the listed size and depth,
// decoded and written again in the one form every bitmap is kept in: the
// resource compiler drops the file header and Windows reads the pixels right
// after the colour table, so a file kept as it came could ship other pixels
// than the bench shows.
std::optional<std::vector<std::uint8_t>> hand_made(const ModuleBitmap& bitmap, const fs::path& path, Report& report) {
    const std::string name = bitmap_file_name(bitmap.id) + ": " + path.string();
    const auto bytes = read_file(path.string());
    if (!bytes) {
        report.fail(name + " cannot be read");
        return std::nullopt;
    }
    // The size is tested first, so that a file of 0 or 1 bytes is reported instead of being
    // indexed past its end.
    if (bytes->size() < 2 || (*bytes)[0] != 'B' || (*bytes)[1] != 'M') {
        report.fail(name + " is not a BMP file: it does not start with \"BM\"");
        return std::nullopt;
    }
    std::string fault;
    const auto decoded = decode_bmp(bytes->data(), bytes->size(), &fault);
    if (!decoded) {
        report.fail(name + " " + fault);
        return std::nullopt;
    }
    // Compared with the table, not adapted to it: a 24-bit file for an 8-bit entry is refused, not
    // converted.
    if (decoded->width != bitmap.width || decoded->height != bitmap.height || decoded->depth != bitmap.depth) {
        report.fail(name + " is " + describe(decoded->width, decoded->height, decoded->depth) + ", the gauge needs " +
                    describe(bitmap.width, bitmap.height, bitmap.depth));
        return std::nullopt;
    }
    return encode_canonical(*decoded);
}

// Files written together or not at all: each goes under a temporary name
// first, and only when every one is written do they take their names, so a
// run that fails leaves the folders as they were.
class Staged {
public:
    using Writer = std::function<bool(const std::string& path)>;

    // Nothing is written yet. The writer runs in commit() with the temporary path, so it must own
    // whatever it needs; the overload for bytes moves them into its lambda for that reason.
    void add(fs::path path, Writer write) { files_.push_back({std::move(path), std::move(write)}); }
    void add(fs::path path, std::vector<std::uint8_t> bytes) {
        add(std::move(path), [bytes = std::move(bytes)](const std::string& to) { return write_file(to, bytes); });
    }

    // Empty when all are in place, else what failed.
    std::string commit() {
        // Counts the files wholly written, and so tells drop() which temporaries exist. If the
        // third write fails it is 2: drop() removes the first two, and the third, perhaps half
        // written, is removed separately.
        std::size_t written = 0;
        const auto drop = [&] {
            std::error_code ignored;
            for (std::size_t i = 0; i < written; ++i) fs::remove(temporary_of(files_[i].path), ignored);
        };
        for (; written < files_.size(); ++written) {
            const File& file = files_[written];
            if (!file.write(temporary_of(file.path).string())) {
                std::error_code ignored;
                fs::remove(temporary_of(file.path), ignored);
                drop();
                return "cannot write " + file.path.string();
            }
        }
        for (const File& file : files_) {
            std::error_code error;
            fs::rename(temporary_of(file.path), file.path, error);
            if (error) {
                drop();
                return "cannot write " + file.path.string() + ": " + error.message();
            }
        }
        return {};
    }

private:
    struct File {
        fs::path path;
        Writer write;
    };
    // Appends to the name, so 1000.bmp becomes 1000.bmp.tmp beside it. Staying in the same
    // directory keeps the rename within one file system, and the different extension keeps
    // is_bitmap_name from matching a temporary.
    static fs::path temporary_of(fs::path path) { return path += ".tmp"; }
    std::vector<File> files_;
};

// Matches the generator's own naming only: 1000.bmp qualifies, 1A00.bmp and manifest.txt do not,
// so remove_stale leaves those alone.
bool is_bitmap_name(const fs::path& file) {
    const std::string stem = file.stem().string();
    return file.extension() == ".bmp" && !stem.empty() &&
           stem.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void remove_stale(const ModuleArt& module, const fs::path& dir) {
    std::set<std::string> current;
    for (std::size_t i = 0; i < module.count; ++i) current.insert(bitmap_file_name(module.bitmaps[i].id));
    // Failures here are not reported. If the directory cannot be opened the loop has nothing to
    // visit, and a file that cannot be removed does not change the exit status.
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(dir, error)) {
        const fs::path file = entry.path().filename();
        if (is_bitmap_name(file) && !current.count(file.string())) fs::remove(entry.path(), error);
    }
}

}  // namespace

int run_generator(const ModuleArt& module, int argc, const char* const* argv) {
    Report report(module.name);
    const std::optional<Options> options = parse_options(argc, argv, report);
    if (!options) return 1;
    check_table(module, report);
    check_fonts(report);
    if (report.failed()) return 1;

    // Everything is made before anything is written.
    Staged out;
    std::map<std::uint32_t, Image> made;  // for the bitmaps that lie on them
    std::string manifest;
    std::error_code error;
    for (std::size_t i = 0; i < module.count; ++i) {
        const ModuleBitmap& bitmap = module.bitmaps[i];
        const std::string name = bitmap_file_name(bitmap.id);
        const fs::path override_file = options->override_dir.empty() ? fs::path() : options->override_dir / name;

        std::optional<std::vector<std::uint8_t>> bytes;
        const bool overridden = !override_file.empty() && fs::exists(override_file, error);
        if (overridden) {
            bytes = hand_made(bitmap, override_file, report);
        } else if (!bitmap.draw) {
            report.fail(name + ": no drawing and no hand-made file");
        } else {
            // Drawing code belongs to the module and may throw; catching here turns that into a
            // fault of this one bitmap, and the loop goes on to the rest.
            try {
                if (const std::optional<Backdrop> backdrop = backdrop_of(bitmap, made, report))
                    bytes = draw(bitmap, *backdrop, report);
            } catch (const std::exception& e) {
                report.fail(name + ": " + e.what());
            }
        }
        // The fault is already reported. A later bitmap that lies on this one will not find it in
        // the map and is reported as well.
        if (!bytes) continue;
        // Decoded from the encoded bytes, not taken from the canvas, so a bitmap lying on this one
        // is resolved against the pixels that are written, after quantizing and for hand-made
        // files too.
        if (auto decoded = decode_bmp(bytes->data(), bytes->size())) made.emplace(bitmap.id, std::move(decoded->image));

        if (!options->png_dir.empty()) {
            fs::path png = options->png_dir / name;
            png.replace_extension(".png");
            // Decoded afresh, since the first copy was moved into the map. This must come before
            // the bytes themselves are moved into the queue below.
            if (auto decoded = decode_bmp(bytes->data(), bytes->size()))
                out.add(png, [image = std::move(decoded->image)](const std::string& to) { return write_png(image, to); });
            else
                report.fail(name + ": cannot read back what was made of it");
        }
        out.add(options->out_dir / name, std::move(*bytes));
        manifest += name + "  " + describe(bitmap.width, bitmap.height, bitmap.depth) + "  " +
                    (overridden ? "hand-made" : "drawn") + "  " + (bitmap.shows ? bitmap.shows : "") + "\n";
    }
    // Last stop before the disk is touched: one faulty bitmap is enough to keep the whole set from
    // being written.
    if (report.failed()) return 1;

    std::vector<CarriedBitmap> bitmaps;
    for (std::size_t i = 0; i < module.count; ++i) bitmaps.push_back(carried(module.bitmaps[i]));
    const std::pair<const char*, std::string> lists[] = {
        {"manifest.txt", manifest},
        {bitmap_list_file, bitmap_list_text(bitmaps)},
        {bitmap_script_file, bitmap_script_text(module.name ? module.name : "?", bitmaps)},
    };
    // The lists last: in the build they stand for the bitmaps.
    for (const auto& [file, text] : lists)
        out.add(options->out_dir / file, std::vector<std::uint8_t>(text.begin(), text.end()));

    for (const fs::path& dir : {options->out_dir, options->png_dir}) {
        // create_directories also returns false when the directory already exists, so only the
        // error code tells a failure from that.
        if (!dir.empty() && !fs::create_directories(dir, error) && error) {
            report.fail("cannot create " + dir.string() + ": " + error.message());
            return 1;
        }
    }
    if (const std::string failed = out.commit(); !failed.empty()) {
        report.fail(failed);
        return 1;
    }
    remove_stale(module, options->out_dir);
    return 0;
}

}  // namespace art
