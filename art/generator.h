// The per-module bitmap generator. A module's artwork source holds the one
// list of its bitmaps, and the generator built for it draws them (or takes
// hand-made replacements) and writes them as <id in lowercase hex>.bmp, e.g.
// 1000.bmp, 1103.bmp, 2000.bmp: the names the bench reads. Beside them it
// writes what the rest of the build takes from the list (bitmap_list.h):
// the module's bitmap resources and the list the tests check them against.
//
//   ZANTH_ART_MODULE("zanth_sticker",
//       {bitmap_background, 100, 59, 8, draw_background, "nothing: all black"},
//       {bitmap_decal_a, 104, 59, 8, draw_decal_a, "first decal"},
//   );
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "canvas.h"

namespace art {

// What lies behind a see-through bitmap where the host draws it (canvas.h's
// Backdrop): a bitmap listed before it, with this one's top-left corner at
// (x, y) on it, and a colour where that is see-through or there is none.
struct LiesOn {
    std::uint32_t bitmap = 0;  // 0: none
    int x = 0, y = 0;
    std::optional<Rgb> colour = {};
};

// One bitmap of a module's list: what the module carries, and how it is drawn.
struct ModuleBitmap {
    std::uint32_t id;       // resource id, 0x0001 to 0xFFFF
    int width, height;
    int depth;              // 8 (quantized to a palette) or 24
    void (*draw)(Canvas&);  // on a canvas of width x height, exact black
    const char* shows;      // what the bitmap shows, for the manifest
    LiesOn lies_on = {};    // none: nothing known behind it
};

// Defined by each module's artwork source (ZANTH_ART_MODULE does it).
extern const char* const module_name;
extern const ModuleBitmap module_bitmaps[];
extern const std::size_t module_bitmap_count;

struct ModuleArt {
    const char* name;
    const ModuleBitmap* bitmaps;
    std::size_t count;
};

// The generator's command line:
//   artgen_<module> OUTDIR [--override-dir DIR] [--png DIR]
// For each bitmap, DIR/<id>.bmp in the override directory, if present,
// must be a whole, uncompressed BMP at the listed size and depth; it is
// decoded and written again in the one canonical form (encode_canonical)
// that drawn bitmaps have too. Otherwise the bitmap is drawn. --png also
// writes a PNG of each bitmap as written. In OUTDIR go the bitmaps,
// manifest.txt (what each bitmap shows, for people), bitmaps.tsv and
// bitmaps.rc (bitmap_list.h); <hex>.bmp files that the table no longer
// lists are removed. Nothing is written until everything is made, and then
// all or nothing: a run that fails leaves both folders as they were.
// Returns the process exit status: 0, or 1 after reporting on stderr, one
// line per fault, naming the file.
int run_generator(const ModuleArt& module, int argc, const char* const* argv);

}  // namespace art

#define ZANTH_ART_MODULE(name, ...)                              \
    const char* const art::module_name = name;                   \
    const art::ModuleBitmap art::module_bitmaps[] = {__VA_ARGS__}; \
    const std::size_t art::module_bitmap_count = sizeof(art::module_bitmaps) / sizeof(art::module_bitmaps[0])
