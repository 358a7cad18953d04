// What a module carries, checked against the one list of its bitmaps that
// its artwork generator wrote (in ZANTH_BITMAP_DIR) and against the bitmaps
// its records use; and, on the shipped binary, its exports, imports and
// version block.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "bitmap_list.h"
#include "gauge_records.h"
#include "host/host.h"

namespace test {

using ExpectedBitmap = art::CarriedBitmap;

// The bitmaps listed for a module by its generator. Throws
// std::runtime_error saying what is wrong with the list, and where.
std::vector<ExpectedBitmap> listed_bitmaps(const std::string& module);

// The Windows build: the module exports exactly Linkage and ImportTable,
// imports only KERNEL32, msvcrt and USER32, carries exactly the bitmaps
// listed for it (US English, at the listed sizes and depths) and the
// version block. Natively, skipped.
void check_shipped_module(const std::string& name);

// The module carries exactly these bitmaps, each at its size and depth: the
// list its description gives, typed again in its test (the module's own
// list is what the build and check_shipped_module follow). Both builds.
void expect_bitmaps(const std::string& module, std::initializer_list<ExpectedBitmap> described);

// A bitmap that a module's records use: its id, the element (its number in
// drawing order, the root being 0) and what the bitmap is to it.
struct UsedBitmap {
    zanth::u32 id = 0;
    std::size_t element = 0;
    std::string role;  // "needle", "icon image 2", "moving image window", ...
};

// Every bitmap an element tree uses: a static image's and a needle's id;
// image k of an icon at id + 3k for each of its images; a moving image's
// strip at id and its window at id + 3; a sprite's texture at id and its
// mask at id + 3; a string none. Throws std::runtime_error on an element of
// a type that has no record, or an icon of other than 1 to 6 images.
std::vector<UsedBitmap> bitmaps_used(zanth::ElementHeader* root);

// The bitmap ids a loaded module carries: natively, what the generator
// listed for it (each listed file present); under Windows, the module's
// bitmap resources. Throws std::runtime_error when they cannot be read.
std::set<zanth::u32> carried_bitmap_ids(const bench::Module& m);

// One line for each bitmap used and not carried, and each carried and not
// used, naming the module and the id; none when the two agree.
std::vector<std::string> bitmap_mismatches(const std::string& module, const std::vector<UsedBitmap>& used,
                                           const std::set<zanth::u32>& carried);

// Every module in the modules directory and among the fixtures, by path,
// as found when asked: a module added later is among them. A directory that
// cannot be listed gives none (the suite is instantiated from this list,
// before any test could report it).
std::vector<std::string> every_module_path();

}  // namespace test
