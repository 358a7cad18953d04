// The animation of a scenario: an animated WebP that decodes, through the
// same library, to one frame every 1 / fps simulated seconds at the size
// the scale gives, showing the panel as the renderer draws it; the same
// file whatever the number of cores codes it; an MP4 through FFmpeg's
// libraries; a part of the scenario, and a still at a time of it.
#include <unistd.h>

#include <filesystem>

#include "cli/cli.h"
#include "render/animation.h"
#include "panel_support.h"
#include "render/pictures.h"
#include "render/render.h"
#include "session/run.h"

namespace {

using namespace test;

// A folder of this test process's own, gone at the end.
struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("zanth_animation_test_" + std::to_string(getpid()));
    Folder() { std::filesystem::create_directories(path); }
    ~Folder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

double mean_difference(const art::Image& a, const art::Image& b) {
    double difference = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const art::Rgb p = a.at(x, y), q = b.at(x, y);
            difference += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
    return difference / (3.0 * a.width * a.height);
}

// Frames of the panel at a quarter size as a run paints them: the airspeed
// sweeping for a second, then a second where nothing moves but the clock.
struct PanelFrames {
    std::vector<bench::Frame> frames;
    std::vector<std::vector<bench::FrameBox>> changed;
    PanelFrames() {
        PanelBench bench;
        bench::Painter painter;
        bench::Panel& panel = *bench.panel;
        bench.host.start();
        for (int i = 0; i < 16; ++i) {
            bench.aircraft->set("airspeed", i < 8 ? 100 + 30 * i : 310);
            bench.aircraft->advance(0.1);
            bench.host.frames(3);
            changed.push_back(painter.paint(bench.host, panel.gauges(), panel.layout().width, panel.layout().height,
                                            panel.layout().paint, {.scale = 0.25}));
            frames.push_back(painter.frame());
        }
    }
};

TEST(Animation, DecodesToOneFramePerStepAtTheScaledSizeShowingThePanel) {
    // The airspeed sweeps the dial, so that every frame differs from the one before.
    TempFile scenario("scenario.toml", R"([scenario]
name = "sweep"
end = 1
[[keyframe]]
time = 0
set = { 0x3D = 60 }
click = [{ gauge = "zanth_overhead", at = [30, 25] }]
[[keyframe]]
time = 1
set = { 0x3D = 440 }
)");
    TempFile animation("panel.webp", "");
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = module_dir();
    options.scenario = scenario.path();
    options.animation = animation.path();
    options.fps = 10;
    options.scale = 0.25;
    bench::Session session(options);
    bench::AnimationRecorder recorder(session);
    session.run(recorder.hook());
    recorder.finish();
    EXPECT_EQ(recorder.frames(), 11);
    EXPECT_TRUE(recorder.problems().empty());

    const std::optional<bench::DecodedAnimation> decoded = bench::decode_animation(animation.path(), true);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 374);   // 1496 x 0.25
    EXPECT_EQ(decoded->height, 380);  // 1519 x 0.25, rounded
    ASSERT_EQ(decoded->frames.size(), 11u);
    std::vector<int> ends;
    for (int i = 1; i <= 11; ++i) ends.push_back(100 * i);
    EXPECT_EQ(decoded->timestamps, ends);

    // The last frame is the panel as it stands at the end, within what
    // lossy coding changes.
    const art::Image drawn = bench::render_panel(session.host(), *session.panel(), {.scale = 0.25}).image;
    const art::Image& last = decoded->frames.back();
    double difference = 0;
    for (int y = 0; y < drawn.height; ++y)
        for (int x = 0; x < drawn.width; ++x) {
            const art::Rgb a = drawn.at(x, y), b = last.at(x, y);
            difference += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        }
    EXPECT_LT(difference / (3.0 * drawn.width * drawn.height), 4.0) << "mean difference per channel";
    finish(session.host());
}

TEST(Animation, TheSameFileOnOneCoreAsOnEightAndLosslessKeepsEveryPixel) {
    const PanelFrames panel;
    const Folder folder;
    const auto write = [&](const std::string& name, bench::AnimationCoding coding) {
        const bench::Frame& first = panel.frames.front();
        auto writer = bench::AnimationWriter::open(folder / name, first.width, first.height, 10, coding);
        for (std::size_t i = 0; i < panel.frames.size(); ++i)
            writer->add_xrgb(panel.frames[i].pixels.data(), static_cast<int>(100 * i), i == 0 ? nullptr : &panel.changed[i]);
        writer->finish(static_cast<int>(100 * panel.frames.size()));
        return *art::read_file(folder / name);
    };
    for (const bool lossless : {false, true}) {
        SCOPED_TRACE(lossless ? "lossless" : "lossy");
        const std::vector<std::uint8_t> one = write("one.webp", {.lossless = lossless, .threads = 1});
        EXPECT_EQ(write("eight.webp", {.lossless = lossless, .threads = 8}), one);
        const std::optional<bench::DecodedAnimation> decoded = bench::decode_animation(folder / "one.webp", true);
        ASSERT_TRUE(decoded);
        // The frames where only the clock moves lengthen the frame before
        // when its hands stand still between them.
        ASSERT_LE(decoded->frames.size(), panel.frames.size());
        EXPECT_EQ(decoded->timestamps.back(), 1600);
        const art::Image last = bench::image_of(panel.frames.back());
        if (lossless)
            EXPECT_EQ(decoded->frames.back().pixels, last.pixels);
        else
            EXPECT_LT(mean_difference(decoded->frames.back(), last), 4.0);
    }
}

TEST(Animation, AnMp4IsAnH264VideoOfEveryFrameAtItsRate) {
    const PanelFrames panel;
    const Folder folder;
    const bench::Frame& first = panel.frames.front();
    auto writer = bench::AnimationWriter::open(folder / "panel.mp4", first.width, first.height, 10);
    for (std::size_t i = 0; i < panel.frames.size(); ++i)
        writer->add_xrgb(panel.frames[i].pixels.data(), static_cast<int>(100 * i), i == 0 ? nullptr : &panel.changed[i]);
    writer->finish(1600);
    const std::optional<bench::VideoFacts> video = bench::read_video(folder / "panel.mp4");
    ASSERT_TRUE(video);
    EXPECT_EQ(video->codec, "h264");
    // 4:2:0 takes even sizes: 374 x 380 stays, an odd side would grow by one.
    EXPECT_EQ(video->width, (first.width + 1) & ~1);
    EXPECT_EQ(video->height, (first.height + 1) & ~1);
    EXPECT_EQ(video->frames, 16);
    ASSERT_TRUE(video->last);
    art::Image shown(first.width, first.height);
    for (int y = 0; y < first.height; ++y)
        for (int x = 0; x < first.width; ++x) shown.at(x, y) = video->last->at(x, y);
    EXPECT_LT(mean_difference(shown, bench::image_of(panel.frames.back())), 4.0);
    EXPECT_NEAR(video->seconds, 1.6, 1e-6);
}

TEST(Animation, ANameThatIsNeitherWebpNorMp4IsRefusedInOneLine) {
    const Folder folder;
    try {
        bench::AnimationWriter::open(folder / "panel.gif", 10, 10, 10);
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find("panel.gif: an animation is written as .webp or .mp4"), std::string::npos)
            << error.what();
    }
}

// --from and --to record a part of the scenario, its times from --from on;
// --at draws --png at a time of the scenario, as a run ending there would.
TEST(Animation, APartOfTheScenarioAndAStillAtATimeOfIt) {
    TempFile scenario("part.toml", R"([scenario]
name = "sweep"
end = 2
[[keyframe]]
time = 0
set = { 0x3D = 60 }
[[keyframe]]
time = 2
set = { 0x3D = 440 }
)");
    const Folder folder;
    bench::Options options;
    options.panel = source_file("panel/trijet.toml");
    options.modules_dir = module_dir();
    options.scenario = scenario.path();
    options.animation = folder / "part.webp";
    options.png = folder / "at.png";
    options.fps = 10;
    options.scale = 0.25;
    options.from = 0.5;
    options.to = 1.0;
    options.at = 0.75;
    bench::Session session(options);
    bench::AnimationRecorder recorder(session);
    std::optional<art::Image> at_075;
    session.run([&](double seconds) {
        recorder.hook()(seconds);
        if (!at_075 && seconds >= 0.75 - 1e-9)
            at_075 = bench::render_panel(session.host(), *session.panel(), {.scale = 0.25}).image;
    });
    recorder.finish();
    EXPECT_EQ(recorder.frames(), 6);  // 0.5, 0.6, ... 1.0
    const std::optional<bench::DecodedAnimation> decoded = bench::decode_animation(options.animation);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->timestamps.back(), 600);
    ASSERT_TRUE(at_075);
    EXPECT_EQ(art::read_file(options.png), art::encode_png(*at_075)) << "the picture of 0.75 s, as --png writes it";
    finish(session.host());
}

// The command line's options of an animation: what each sets, and the
// one-line refusal of each wrong use.
TEST(AnimationOptions, QualityLosslessTimesAndTheStillAreReadAndCheckedInOneLine) {
    const std::vector<std::string> run = {"--panel", "p.toml", "--scenario", "s.toml", "--animation", "a.webp"};
    const auto with = [&](std::vector<std::string> more, std::vector<std::string> args = {}) {
        if (args.empty()) args = run;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const bench::Options o =
        bench::parse_command_line(with({"--quality", "95", "--from", "2.5", "--to", "10", "--png", "x.png", "--at", "4"}), true);
    EXPECT_EQ(o.quality, 95);
    EXPECT_FALSE(o.lossless);
    EXPECT_EQ(o.from, 2.5);
    EXPECT_EQ(o.to, 10.0);
    EXPECT_EQ(o.at, 4.0);
    EXPECT_TRUE(bench::parse_command_line(with({"--lossless"}), true).lossless);
    const std::vector<std::string> no_animation = {"--panel", "p.toml", "--scenario", "s.toml"};
    const struct {
        std::vector<std::string> args;
        const char* message;
    } refused[] = {
        {with({"--quality", "101"}), "--quality: 101 is not from 0 to 100"},
        {with({"--quality", "high"}), "--quality: \"high\" is not a whole number"},
        {with({"--lossless", "--quality", "90"}), "--quality: a --lossless animation loses nothing to set"},
        {with({"--from", "-1"}), "--from: -1 is not a time of the scenario, from 0 seconds"},
        {with({"--to", "soon"}), "--to: \"soon\" is not a number of seconds"},
        {with({"--from", "5", "--to", "5"}), "--from 5 is not before --to 5"},
        {with({"--quality", "90"}, no_animation), "--quality shapes --animation, and no --animation is given"},
        {with({"--from", "1"}, no_animation), "--from shapes --animation, and no --animation is given"},
        {with({"--at", "3"}), "--at is the time of the scenario --png draws, and no --scenario with --png is given"},
        {{"window", "--panel", "p.toml", "--at", "3"}, "window: --at does not apply"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.message);
        try {
            bench::parse_command_line(c.args, true);
            ADD_FAILURE() << "accepted";
        } catch (const bench::UsageError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
            EXPECT_EQ(std::string(error.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(Animation, AFileThatIsNoAnimationDecodesToNothing) {
    TempFile text("not.webp", "RIFF....WEBPVP8 ");
    EXPECT_FALSE(bench::decode_animation(text.path()));
    EXPECT_FALSE(bench::decode_animation(text.path() + ".missing"));
}

}  // namespace
