#include "generator.h"

#include <cstdio>
#include <exception>
#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "bitmap_list.h"
#include "bmp.h"
#include "layout_check.h"
#include "quantize.h"
#include "text.h"

namespace art {

namespace fs = std::filesystem;

namespace {

struct Options {
    fs::path out_dir, override_dir, png_dir;
};

// Collects what went wrong, one line each, under the module's name.
class Report {
public:
    explicit Report(const char* module) : module_(module ? module : "?") {}
    void fail(const std::string& message) {
        std::fprintf(stderr, "artgen %s: %s\n", module_.c_str(), message.c_str());
        failed_ = true;
    }
    bool failed() const { return failed_; }

private:
    std::string module_;
    bool failed_ = false;
};

std::optional<Options> parse_options(int argc, const char* const* argv, Report& report) {
    Options options;
    const char* usage = "usage: artgen OUTDIR [--override-dir DIR] [--png DIR]";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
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

std::string describe(int width, int height, int depth) {
    return std::to_string(width) + "x" + std::to_string(height) + ", " + std::to_string(depth) + "-bit";
}

CarriedBitmap carried(const ModuleBitmap& bitmap) { return {bitmap.id, bitmap.width, bitmap.height, bitmap.depth}; }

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

// The bitmap, or nothing when its layout fails the check (each fault reported).
std::optional<std::vector<std::uint8_t>> draw(const ModuleBitmap& bitmap, Report& report) {
    Canvas canvas(bitmap.width, bitmap.height);
    bitmap.draw(canvas);
    const std::vector<std::string> faults = layout_faults(canvas.drawn(), bitmap.width, bitmap.height);
    for (const std::string& fault : faults) report.fail(bitmap_file_name(bitmap.id) + ": " + fault);
    if (!faults.empty()) return std::nullopt;
    const Image image = canvas.image();
    return bitmap.depth == 8 ? encode_bmp8(quantize(image, text_boxes(canvas.drawn()))) : encode_bmp24(image);
}

// The hand-made file, if it is what the table lists.
std::optional<std::vector<std::uint8_t>> hand_made(const ModuleBitmap& bitmap, const fs::path& path, Report& report) {
    const std::string name = bitmap_file_name(bitmap.id);
    const auto bytes = read_file(path.string());
    if (!bytes) {
        report.fail(name + ": cannot read " + path.string());
        return std::nullopt;
    }
    const auto decoded = decode_bmp(bytes->data(), bytes->size());
    if (!decoded) {
        report.fail(name + ": " + path.string() + " is not an uncompressed 8-bit or 24-bit BMP");
        return std::nullopt;
    }
    if (decoded->width != bitmap.width || decoded->height != bitmap.height || decoded->depth != bitmap.depth) {
        report.fail(name + ": " + path.string() + " is " + describe(decoded->width, decoded->height, decoded->depth) +
                    ", the gauge needs " + describe(bitmap.width, bitmap.height, bitmap.depth));
        return std::nullopt;
    }
    return bytes;
}

// Written under a temporary name first, so that a failed run leaves no
// half-written bitmap for the resource compiler to pick up.
bool write_replacing(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    fs::path temporary = path;
    temporary += ".tmp";
    if (!write_file(temporary.string(), bytes)) return false;
    std::error_code error;
    fs::rename(temporary, path, error);
    return !error;
}

bool is_bitmap_name(const fs::path& file) {
    const std::string stem = file.stem().string();
    return file.extension() == ".bmp" && !stem.empty() &&
           stem.find_first_not_of("0123456789abcdef") == std::string::npos;
}

void remove_stale(const ModuleArt& module, const fs::path& dir) {
    std::set<std::string> current;
    for (std::size_t i = 0; i < module.count; ++i) current.insert(bitmap_file_name(module.bitmaps[i].id));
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

    std::error_code error;
    for (const fs::path& dir : {options->out_dir, options->png_dir}) {
        if (!dir.empty() && !fs::create_directories(dir, error) && error) {
            report.fail("cannot create " + dir.string() + ": " + error.message());
            return 1;
        }
    }

    std::string manifest;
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
            try {
                bytes = draw(bitmap, report);
            } catch (const std::exception& e) {
                report.fail(name + ": " + e.what());
            }
        }
        if (!bytes) continue;

        if (!write_replacing(options->out_dir / name, *bytes)) {
            report.fail(name + ": cannot write into " + options->out_dir.string());
            continue;
        }
        if (!options->png_dir.empty()) {
            const auto decoded = decode_bmp(bytes->data(), bytes->size());
            fs::path png = options->png_dir / name;
            png.replace_extension(".png");
            if (!decoded || !write_png(decoded->image, png.string()))
                report.fail(name + ": cannot write " + png.string());
        }
        manifest += name + "  " + describe(bitmap.width, bitmap.height, bitmap.depth) + "  " +
                    (overridden ? "hand-made" : "drawn") + "  " + (bitmap.shows ? bitmap.shows : "") + "\n";
    }
    if (report.failed()) return 1;

    remove_stale(module, options->out_dir);
    std::vector<CarriedBitmap> bitmaps;
    for (std::size_t i = 0; i < module.count; ++i) bitmaps.push_back(carried(module.bitmaps[i]));
    const std::pair<const char*, std::string> lists[] = {
        {"manifest.txt", manifest},
        {bitmap_list_file, bitmap_list_text(bitmaps)},
        {bitmap_script_file, bitmap_script_text(module.name ? module.name : "?", bitmaps)},
    };
    for (const auto& [file, text] : lists) {
        if (!write_replacing(options->out_dir / file, std::vector<std::uint8_t>(text.begin(), text.end()))) {
            report.fail(std::string("cannot write ") + file + " into " + options->out_dir.string());
            return 1;
        }
    }
    return 0;
}

}  // namespace art
