// What the renderer reports: a bitmap a drawn element names and the module
// does not carry, and a background it cannot take the picture's size from.
#include <unistd.h>

#include <filesystem>

#include "render/render.h"
#include "support.h"

namespace {

using namespace test;

TEST(RenderProblems, AnElementsBitmapTheModuleDoesNotCarry) {
    // The fault fixture's bitmaps, but for its icon's.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zanth_render_problems_" + std::to_string(getpid()));
    std::filesystem::create_directories(root / "zanth_fixture_faults");
    {
        Bench source{{"zanth_fixture_faults"}};
        std::filesystem::copy_file(source[0].bitmap_dir + "/1000.bmp", root / "zanth_fixture_faults" / "1000.bmp",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    bench::HostOptions options;
    options.bitmap_root = root.string();
    Bench bench{{"zanth_fixture_faults"}, options};
    bench.host.start();
    bench.host.frame();
    const bench::Picture picture = bench::render(bench.host, bench[0]);
    EXPECT_EQ(picture.problems, std::vector<std::string>{"zanth_fixture_faults: no bitmap 1100"});
    EXPECT_EQ(picture.image.width, 50);
    std::filesystem::remove_all(root);
}

TEST(RenderProblems, NoBackgroundNoPicture) {
    Bench bench{{"zanth_fixture_bare"}};
    bench.expect_problem("no bitmap 1000");
    bench.expect_problem("no bitmap 1100");
    bench.host.start();
    try {
        bench::render(bench.host, bench[0]);
        ADD_FAILURE() << "drawn";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "zanth_fixture_bare: no background bitmap to take the size of");
    }
}

// Past the drawing library's size limit a picture is refused, saying why,
// before anything is drawn.
TEST(RenderProblems, APictureTooLargeToMake) {
    const std::vector<bench::SheetEntry> entries = {{"wide", art::Image(20000, 10), art::Image(20000, 10)}};
    try {
        bench::contact_sheet(entries);
        ADD_FAILURE() << "drawn";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "the contact sheet would be 40040x66 pixels; the renderer makes at most 32767 a side");
    }
}

}  // namespace
