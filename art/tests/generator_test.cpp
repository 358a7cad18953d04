/*
 * Runs the generator end to end through run_generator and judges it by its exit code, its stderr
 * and the files it leaves. The fixture gives each test its own temporary folder, in which
 * "resources" holds the hand-made bitmaps and "out" takes the result. A test plants files with
 * hand_make, calls run, then reads back with output, comparing whole files or decoded pixels. The
 * table's last row has no drawing, so a run of it succeeds only after 2000.bmp has been planted.
 * Tests that need another table build their own ModuleArt and call run_generator directly.
 */
#include "generator.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "bitmap_list.h"
#include "instruments.h"
#include "text.h"

namespace art {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Reads low byte first, the order of BMP header fields: 36 04 00 00 gives 0x436. The last byte is
// widened before the shift, because as a plain int a value of 0x80 or more would run into the sign
// bit. The caller keeps at + 3 inside the vector.
std::uint32_t read32(const Bytes& b, std::size_t at) {
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t{b[at + 3]} << 24;
}
// The inverse of read32: overwrites four bytes in place, low byte first, so 60 becomes 3C 00 00 00
// and the file keeps its length.
void poke32(Bytes& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Radius 12 and a ring of 2 reach 14 pixels from the centre. In the 30x30 bitmap that leaves the
// corners undrawn, which the test of pixel (0, 0) relies on.
void draw_face(Canvas& canvas) { dial_face(canvas, theme(Lighting::day), canvas.bounds().centre(), 12, 2); }
// Red counts the columns while green and blue stay fixed and different, so a shifted column or
// swapped channels would change the pixel read back.
void draw_gradient(Canvas& canvas) {
    for (int x = 0; x < canvas.width(); ++x)
        fill_rect(canvas, {double(x), 0, 1, double(canvas.height())}, {static_cast<std::uint8_t>(x), 40, 200});
}

// One row for each path through the generator: drawn with 8 bits, drawn with 24 bits, and without
// a drawing. The widths 7 and 9 also make rows that BMP has to pad to a multiple of four bytes (21
// to 24, 9 to 12).
const ModuleBitmap bitmaps[] = {
    {0x1000, 30, 30, 8, draw_face, "a dial face"},
    {0x1103, 7, 5, 24, draw_gradient, "a gradient"},
    {0x2000, 9, 4, 8, nullptr, "hand-made only"},
};
const ModuleArt sample{"zanth_sample", bitmaps, std::size(bitmaps)};

// Holds the folder of one test and the helpers that work inside it. Nothing outside root is
// written by them.
class Generator : public ::testing::Test {
protected:
    void SetUp() override {
        // Named by process too: the native and the sanitized suites run at once.
        root = fs::path(::testing::TempDir()) /
               ("artgen_" + std::to_string(getpid()) + "_" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that was cut short may have left under the same name.
        fs::remove_all(root);
        // Only the resources folder is made here. The output folder stays absent until a run
        // creates it, and the test of a failed run checks just that.
        fs::create_directories(root / "resources");
    }
    void TearDown() override { fs::remove_all(root); }

    // Builds the command line as a shell would pass it: program name, output folder, override
    // folder, then the extra arguments. Returns the generator's exit code, 0 for success and 1 for
    // failure.
    int run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args = {"artgen", (root / "out").string(), "--override-dir",
                                         (root / "resources").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        // These pointers borrow from the strings in args, so they are taken only once args is
        // complete. A later insertion could move the strings and leave them dangling.
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        return run_generator(sample, static_cast<int>(argv.size()), argv.data());
    }
    // A failed ASSERT returns from this helper only; the calling test carries on. ASSERT also
    // needs the function to return void.
    void hand_make(const std::string& name, const Bytes& bytes) {
        ASSERT_TRUE(write_file((root / "resources" / name).string(), bytes));
    }
    std::optional<Bytes> output(const std::string& name) { return read_file((root / "out" / name).string()); }

    // 36 pixels of palette entry 2, but for one of entry 1 in the sixth column. That odd pixel
    // lies off both middle lines, so a mirrored or shifted copy would not compare equal.
    static Bytes hand_made_2000() {
        IndexedImage image{9, 4, {exact_black, {1, 2, 3}, {250, 0, 0}}, std::vector<std::uint8_t>(36, 2)};
        image.indices[5] = 1;
        return encode_bmp8(image);
    }

    fs::path root;
};

// The second id has a hex letter in it; the first would read the same in either case.
TEST_F(Generator, NamesFilesByLowercaseHexId) {
    EXPECT_EQ(bitmap_file_name(0x1000), "1000.bmp");
    EXPECT_EQ(bitmap_file_name(0x110C), "110c.bmp");
}

TEST_F(Generator, DrawsListedBitmapsAndTakesHandMadeOnes) {
    hand_make("2000.bmp", hand_made_2000());
    ASSERT_EQ(run({"--png", (root / "png").string()}), 0);

    EXPECT_EQ(output("2000.bmp"), hand_made_2000());  // already in the canonical form
    for (const ModuleBitmap& bitmap : bitmaps) {
        const auto bytes = output(bitmap_file_name(bitmap.id));
        ASSERT_TRUE(bytes) << bitmap.id;
        const auto decoded = decode_bmp(bytes->data(), bytes->size());
        ASSERT_TRUE(decoded);
        EXPECT_EQ(decoded->width, bitmap.width);
        EXPECT_EQ(decoded->height, bitmap.height);
        EXPECT_EQ(decoded->depth, bitmap.depth);
        // The first four characters are the name without ".bmp", which holds because every id in
        // this table has four hex digits.
        EXPECT_TRUE(fs::exists(root / "png" / (bitmap_file_name(bitmap.id).substr(0, 4) + ".png")));
    }
    const auto face = decode_bmp(output("1000.bmp")->data(), output("1000.bmp")->size());
    EXPECT_EQ(face->image.at(0, 0), exact_black);                       // around the face: transparent
    EXPECT_EQ(face->image.at(15, 15), theme(Lighting::day).dial_face);  // the face itself
    const auto gradient = decode_bmp(output("1103.bmp")->data(), output("1103.bmp")->size());
    EXPECT_EQ(gradient->image.at(6, 2), (Rgb{6, 40, 200}));
}

TEST_F(Generator, HandMadeFileReplacesADrawnOne) {
    hand_make("2000.bmp", hand_made_2000());
    // Matches the table's 30x30 and 8 bits, hence 900 indices, yet is one flat colour, so it can't
    // be mistaken for the drawn dial.
    const Bytes own_file =
        encode_bmp8(IndexedImage{30, 30, {exact_black, {9, 9, 9}}, std::vector<std::uint8_t>(900, 1)});
    hand_make("1000.bmp", own_file);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(output("1000.bmp"), own_file);
}

// What ships is what the bench shows: the resource compiler drops the file
// header and Windows reads the pixels right after the colour table, so a
// hand-made file is written again in the one form drawn bitmaps have.
TEST_F(Generator, HandMadeFileIsWrittenInTheCanonicalForm) {
    Bytes gap = hand_made_2000();
    // Byte 10 of the file header holds the offset of the pixels.
    const std::size_t offset = read32(gap, 10);
    // Two filler bytes go between the colour table and the pixels, and the offset then moves by
    // two as well. The file still decodes to the same image, but its bytes are no longer the
    // canonical ones.
    gap.insert(gap.begin() + static_cast<std::ptrdiff_t>(offset), 2, 0xEE);
    poke32(gap, 10, static_cast<std::uint32_t>(offset + 2));
    hand_make("2000.bmp", gap);
    ASSERT_EQ(run(), 0);
    EXPECT_EQ(output("2000.bmp"), hand_made_2000());
}

TEST_F(Generator, FailsLoudlyOnAHandMadeFileThatDoesNotFit) {
    const Bytes valid = hand_made_2000();
    // Copies the valid file each time, so every poked case differs from it in one field only.
    const auto poked = [&](std::size_t at, std::uint32_t value) {
        Bytes file = valid;
        poke32(file, at, value);
        return file;
    };
    struct Case {
        const char* what;
        Bytes file;
        const char* fault;
    };
    // Each file breaks one rule. Rows of 9 bytes are padded to 12, so four rows need 48 bytes and
    // cutting 3 is noticed. Dropping 14 bytes removes the file header with its "BM". Byte 30 is
    // the compression field. Offset 60 lies past the 54 bytes of headers but within the colour
    // table, and an offset equal to the file size leaves no pixels at all.
    const Case cases[] = {
        {"wrong width", encode_bmp8(IndexedImage{8, 4, {exact_black}, std::vector<std::uint8_t>(32, 0)}),
         "is 8x4, 8-bit, the gauge needs 9x4, 8-bit"},
        {"wrong depth", encode_bmp24(Image(9, 4)), "is 9x4, 24-bit, the gauge needs 9x4, 8-bit"},
        {"not a bitmap", Bytes{'B', 'M', 1, 2, 3}, "is truncated"},
        {"truncated", Bytes(valid.begin(), valid.end() - 3), "is truncated: its 9x4 pixels need 48 bytes"},
        {"a bare DIB", Bytes(valid.begin() + 14, valid.end()), "is not a BMP file"},
        {"compressed", poked(30, 1), "is compressed"},
        {"pixels inside the colour table", poked(10, 60), "has its pixels at offset 60"},
        {"pixels past the end", poked(10, static_cast<std::uint32_t>(valid.size())), "is truncated"},
    };
    for (const Case& c : cases) {
        hand_make("2000.bmp", c.file);
        testing::internal::CaptureStderr();
        EXPECT_EQ(run(), 1) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        // The message must give the bitmap's name, then the full path of the offending file, then
        // the fault.
        EXPECT_NE(said.find("2000.bmp: " + (root / "resources" / "2000.bmp").string() + " " + c.fault),
                  std::string::npos)
            << c.what << ": " << said;
    }
}

// Bitmaps, lists and previews are all written, or none of them.
TEST_F(Generator, AFailedRunLeavesTheFoldersAsTheyWere) {
    // Maps "folder/name" to the file's bytes, and a missing folder adds nothing. Two equal maps
    // therefore mean the same files with the same contents.
    const auto contents = [&] {
        std::map<std::string, Bytes> files;
        for (const char* dir : {"out", "png"})
            if (fs::exists(root / dir))
                for (const auto& entry : fs::directory_iterator(root / dir))
                    files[std::string(dir) + "/" + entry.path().filename().string()] = *read_file(entry.path().string());
        return files;
    };
    const std::vector<std::string> with_png = {"--png", (root / "png").string()};

    hand_make("2000.bmp", Bytes{'B', 'M'});
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(with_png), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(fs::exists(root / "out"));
    EXPECT_FALSE(fs::exists(root / "png"));

    hand_make("2000.bmp", hand_made_2000());
    ASSERT_EQ(run(with_png), 0);
    const auto before = contents();
    ASSERT_EQ(before.size(), 9u);  // three bitmaps, three lists, three previews

    // A good replacement for one bitmap, a bad one for another.
    hand_make("1000.bmp", encode_bmp8(IndexedImage{30, 30, {exact_black, {9, 9, 9}}, std::vector<std::uint8_t>(900, 1)}));
    // The bad file belongs to the last row and the good one to the first. A generator that wrote
    // as it went would already have replaced 1000.bmp on reaching the fault, and the comparison
    // below would show it.
    hand_make("2000.bmp", encode_bmp24(Image(9, 4)));
    testing::internal::CaptureStderr();
    EXPECT_EQ(run(with_png), 1);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(contents(), before);
}

TEST_F(Generator, FailsWithoutDrawingOrHandMadeFile) {
    testing::internal::CaptureStderr();
    // The resources folder is empty, so 0x2000 has neither a drawing nor a file.
    EXPECT_EQ(run(), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no drawing"), std::string::npos);
    // No list for the resource compile to take as the module's bitmaps.
    for (const char* list : {"bitmaps.tsv", "bitmaps.rc", "manifest.txt"})
        EXPECT_FALSE(fs::exists(root / "out" / list)) << list;
}

TEST_F(Generator, WritesTheTableAsListAndResourceScript) {
    hand_make("2000.bmp", hand_made_2000());
    ASSERT_EQ(run(), 0);
    // The placeholder turns a missing file into a readable mismatch instead of dereferencing an
    // empty optional.
    const auto text = [&](const char* file) {
        const auto bytes = output(file);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<missing>");
    };
    EXPECT_EQ(text("bitmaps.tsv"),
              "id\twidth\theight\tdepth\n"
              "0x1000\t30\t30\t8\n"
              "0x1103\t7\t5\t24\n"
              "0x2000\t9\t4\t8\n");
    EXPECT_EQ(text("bitmaps.rc"),
              "// The bitmaps of zanth_sample, written by its artwork generator.\n"
              "LANGUAGE 0x09, 0x01\n"
              "0x1000 BITMAP \"1000.bmp\"\n"
              "0x1103 BITMAP \"1103.bmp\"\n"
              "0x2000 BITMAP \"2000.bmp\"\n");
    EXPECT_EQ(text("manifest.txt"),
              "1000.bmp  30x30, 8-bit  drawn  a dial face\n"
              "1103.bmp  7x5, 24-bit  drawn  a gradient\n"
              "2000.bmp  9x4, 8-bit  hand-made  hand-made only\n");
}

TEST_F(Generator, RefusesATableItCannotCarry) {
    struct Case {
        const char* what;
        std::vector<ModuleBitmap> table;
        const char* message;
    };
    // Ids 0 and 0x10000 lie just outside the 16-bit range on either side. The file names in the
    // messages also show that ids are not padded to four digits.
    const Case cases[] = {
        {"an id twice", {{0x1000, 4, 4, 8, draw_face, ""}, {0x1000, 4, 4, 8, draw_face, ""}}, "1000.bmp: listed twice"},
        {"id 0", {{0, 4, 4, 8, draw_face, ""}}, "0.bmp: id 0x0000 is not a resource id"},
        {"an id past 16 bits", {{0x10000, 4, 4, 8, draw_face, ""}}, "10000.bmp: id 0x10000 is not a resource id"},
        {"no width", {{0x1000, 0, 4, 8, draw_face, ""}}, "1000.bmp: size 0x4 is not positive"},
        {"depth 16", {{0x1000, 4, 4, 16, draw_face, ""}}, "1000.bmp: depth 16 is not 8 or 24"},
    };
    for (const Case& c : cases) {
        const ModuleArt module{"zanth_sample", c.table.data(), c.table.size()};
        // Kept in a named string because argv only borrows its characters.
        const std::string out = (root / "out").string();
        const char* argv[] = {"artgen", out.c_str()};
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_generator(module, 2, argv), 1) << c.what;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.what;
        EXPECT_FALSE(fs::exists(root / "out" / "bitmaps.tsv")) << c.what;
    }
}

// A legend run off its bitmap fails the module's generator, naming the
// bitmap, the text and where it lies, and leaves no list behind.
void draw_legend_off_the_edge(Canvas& canvas) {
    // Centred two pixels from the left, the word loses its beginning, while half-way down a bitmap
    // 20 high it stays clear of the other edges.
    text_centred(canvas, {Face::narrow_bold, 9}, white, {2, 10}, "PANEL");
}

TEST_F(Generator, FailsOnABitmapWhoseLayoutFailsTheCheck) {
    // The first bitmap is sound and the second is not; the message has to name the second alone.
    const ModuleBitmap table[] = {{0x1000, 30, 30, 8, draw_face, "a dial face"},
                                  {0x1003, 40, 20, 8, draw_legend_off_the_edge, "a legend"}};
    const ModuleArt module{"zanth_sample", table, std::size(table)};
    const std::string out = (root / "out").string();
    const char* argv[] = {"artgen", out.c_str()};
    testing::internal::CaptureStderr();
    EXPECT_EQ(run_generator(module, 2, argv), 1);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("artgen zanth_sample: 1003.bmp: text \"PANEL\" at ("), std::string::npos) << said;
    EXPECT_NE(said.find("is cut by the left edge"), std::string::npos) << said;
    EXPECT_EQ(said.find("1000.bmp"), std::string::npos) << said;
    EXPECT_FALSE(fs::exists(root / "out" / "1003.bmp"));
    EXPECT_FALSE(fs::exists(root / "out" / "bitmaps.tsv"));
}

TEST_F(Generator, RemovesBitmapsTheTableNoLongerLists) {
    hand_make("2000.bmp", hand_made_2000());
    fs::create_directories(root / "out");
    // Named like a generated bitmap but with an id the table lacks, so it must go. The text file
    // beside it must stay.
    ASSERT_TRUE(write_file((root / "out" / "1200.bmp").string(), hand_made_2000()));
    ASSERT_TRUE(write_file((root / "out" / "notes.txt").string(), {'x'}));
    ASSERT_EQ(run(), 0);
    EXPECT_FALSE(fs::exists(root / "out" / "1200.bmp"));
    EXPECT_TRUE(fs::exists(root / "out" / "notes.txt"));
    for (const char* list : {"bitmaps.tsv", "bitmaps.rc", "manifest.txt"})
        EXPECT_TRUE(fs::exists(root / "out" / list)) << list;
}

TEST_F(Generator, RejectsABadCommandLine) {
    // In turn: no output folder, a second folder, an option without its value, and an unknown
    // option.
    for (std::vector<std::string> args : {std::vector<std::string>{"artgen"},
                                          {"artgen", "a", "b"},
                                          {"artgen", "a", "--png"},
                                          {"artgen", "a", "--colour", "x"}}) {
        std::vector<const char*> argv;
        for (const std::string& a : args) argv.push_back(a.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(run_generator(sample, static_cast<int>(argv.size()), argv.data()), 1);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("usage"), std::string::npos);
    }
}

}  // namespace
}  // namespace art
