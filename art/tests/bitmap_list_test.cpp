/*
 * Pins down the exact text of the bitmap list and of the resource script made from the same
 * entries, since both are compared character by character. The list is written and read back, fed
 * with broken rows, and read from a real directory. Failures are expected as an empty optional
 * together with a message that names the line and, when a file is involved, its path.
 */
#include "bitmap_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bmp.h"

namespace art {
namespace {

// Covers both depths, hex digits with letters, and 0xFFFF, the largest id accepted; 0x10000 is
// refused below.
const std::vector<CarriedBitmap> sample = {{0x1000, 360, 603, 8}, {0x110C, 7, 5, 24}, {0xFFFF, 1, 1, 8}};

TEST(BitmapList, WrittenAsTabSeparatedRowsAndReadBack) {
    const std::string text = bitmap_list_text(sample);
    EXPECT_EQ(text,
              "id\twidth\theight\tdepth\n"
              "0x1000\t360\t603\t8\n"
              "0x110C\t7\t5\t24\n"
              "0xFFFF\t1\t1\t8\n");
    std::string error;
    EXPECT_EQ(parse_bitmap_list(text, error), sample) << error;
    // An empty list is the header alone and must read back as a list of no entries, not as a
    // failure.
    EXPECT_EQ(parse_bitmap_list(bitmap_list_text({}), error), std::vector<CarriedBitmap>{}) << error;
}

TEST(BitmapList, RefusesAListThatIsNotSound) {
    const std::string header = "id\twidth\theight\tdepth\n";
    struct Case {
        std::string text;
        std::string error;  // what the message starts with
    };
    const Case cases[] = {
        {"", "line 1: not the header"},
        {"id width height depth\n0x1000\t1\t1\t8\n", "line 1: not the header"},
        {header + "0x1000\t1\t1\n", "line 2: not four tab-separated fields"},
        {header + "0x1000\t1\t1\t8\t\n", "line 2: not four tab-separated fields"},
        {header + "\n", "line 2: not four tab-separated fields"},
        {header + "1000\t1\t1\t8\n", "line 2: \"1000\t1\t1\t8\" is not a hex id"},
        {header + "0x1000\t0x10\t1\t8\n", "line 2: \"0x1000\t0x10\t1\t8\" is not a hex id"},
        {header + "0x1000\t1\t1\t8x\n", "line 2: \"0x1000\t1\t1\t8x\" is not a hex id"},
        {header + "0x1000\t-1\t1\t8\n", "line 2: \"0x1000\t-1\t1\t8\" is not a hex id"},
        {header + "0x1000\t1\t1\t8\n0x0000\t1\t1\t8\n", "line 3: id 0x0000 is not a resource id"},
        {header + "0x10000\t1\t1\t8\n", "line 2: id 0x10000 is not a resource id"},
        {header + "0x1000\t0\t1\t8\n", "line 2: size 0x1 is not positive"},
        {header + "0x1000\t1\t1\t16\n", "line 2: depth 16 is not 8 or 24"},
        {header + "0x1000\t1\t1\t8\n0x1000\t2\t2\t24\n", "line 3: 0x1000 is listed twice"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(parse_bitmap_list(c.text, error), std::nullopt) << c.text;
        // Compares only the expected beginning, so the rest of a message may be reworded; a
        // message shorter than that still fails.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.text;
    }
}

TEST(BitmapList, ReadFromItsDirectoryNamingTheFileOnError) {
    std::string error;
    EXPECT_EQ(read_bitmap_list("/nonexistent/zanth_x", error), std::nullopt);
    EXPECT_EQ(error, "cannot read /nonexistent/zanth_x/bitmaps.tsv");

    // The process id keeps test runs going on at the same time out of each other's directory.
    const std::string dir = ::testing::TempDir() + "bitmap_list_read_" + std::to_string(getpid());
    std::filesystem::create_directories(dir);
    const std::string good = bitmap_list_text(sample);
    ASSERT_TRUE(write_file(dir + "/bitmaps.tsv", std::vector<std::uint8_t>(good.begin(), good.end())));
    EXPECT_EQ(read_bitmap_list(dir, error), sample) << error;
    // Replaces the sound list in the same directory, to show that the path is put before the
    // parser's own message.
    const std::string bad = "id\twidth\theight\tdepth\n0x1000\t1\t1\t9\n";
    ASSERT_TRUE(write_file(dir + "/bitmaps.tsv", std::vector<std::uint8_t>(bad.begin(), bad.end())));
    EXPECT_EQ(read_bitmap_list(dir, error), std::nullopt);
    EXPECT_EQ(error, dir + "/bitmaps.tsv, line 2: depth 9 is not 8 or 24");
    std::filesystem::remove_all(dir);
}

TEST(BitmapList, ResourceScriptInUsEnglishWithOneLinePerBitmap) {
    // Ids appear in upper case with 0x, file names in lower case without it, as 0x110C and
    // 110c.bmp show.
    EXPECT_EQ(bitmap_script_text("zanth_x", sample),
              "// The bitmaps of zanth_x, written by its artwork generator.\n"
              "LANGUAGE 0x09, 0x01\n"
              "0x1000 BITMAP \"1000.bmp\"\n"
              "0x110C BITMAP \"110c.bmp\"\n"
              "0xFFFF BITMAP \"ffff.bmp\"\n");
}

}  // namespace
}  // namespace art
