// The animation of a scenario: an animated WebP that decodes, through the
// same library, to one frame every 1 / fps simulated seconds at the size
// the scale gives, showing the panel as the renderer draws it.
#include "render/animation.h"
#include "panel_support.h"
#include "render/pictures.h"
#include "render/render.h"

namespace {

using namespace test;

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

TEST(Animation, AFileThatIsNoAnimationDecodesToNothing) {
    TempFile text("not.webp", "RIFF....WEBPVP8 ");
    EXPECT_FALSE(bench::decode_animation(text.path()));
    EXPECT_FALSE(bench::decode_animation(text.path() + ".missing"));
}

}  // namespace
