// The bench's renderer, on a fixture gauge with every element type: each
// element takes its value from a token of its own, and its parts have
// colours of their own, so that the checks below read positions from pixels.
#include <cmath>
#include <numbers>
#include <optional>

#include "fixtures/all_types/all_types.h"
#include "panel_support.h"
#include "render/render.h"
#include "session/flight.h"
#include "session/run.h"
#include "support.h"

namespace {

using namespace test;
using namespace zanth::all_types;
using bench::Picture;
using bench::RenderOptions;

struct Spot {
    double x, y;
};

// The weighted centre, in pixel coordinates (pixel x covers x .. x + 1), of
// the pixels of a region; `weight` is linear in how much of the part a
// pixel shows, so that the centre is exact under bilinear filtering too.
template <class Weight>
std::optional<Spot> centre_of(const art::Image& image, int x0, int y0, int x1, int y1, Weight weight) {
    double sum = 0, sx = 0, sy = 0;
    for (int y = std::max(0, y0); y < std::min(image.height, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(image.width, x1); ++x) {
            const double w = weight(image.at(x, y));
            sum += w;
            sx += w * (x + 0.5);
            sy += w * (y + 0.5);
        }
    if (sum <= 0) return std::nullopt;
    return Spot{sx / sum, sy / sum};
}

// Magenta over white or grey: min(r, b) - g grows with the tip's share.
double tip_weight(art::Rgb c) { return std::max(0, std::min(c.r, c.b) - c.g); }
// Yellow over green or grey: min(r, g) - b.
double mark_weight(art::Rgb c) { return std::max(0, std::min(c.r, c.g) - c.b); }

art::Rgb rgb(Colour c) { return {c.r, c.g, c.b}; }
const art::Rgb grey = rgb(background_grey);

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }
// Direction of an offset, clockwise from straight up.
double angle_of(Point offset) {
    const double a = std::atan2(double(offset.x), double(-offset.y)) * 180.0 / std::numbers::pi;
    return a < 0 ? a + 360 : a;
}
// The centre of the background pixel the tip reaches at `angle` (clockwise
// from straight up) from `pivot`.
Spot tip_at(Point pivot, double angle, double scale = 1) {
    return {(pivot.x + 0.5 + needle_length * std::sin(radians(angle))) * scale,
            (pivot.y + 0.5 - needle_length * std::cos(radians(angle))) * scale};
}

struct RenderTest : ::testing::Test {
    Bench bench{{"zanth_fixture_all_types"}};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override { host.start(); }

    art::Image draw(RenderOptions options = {}) {
        Picture picture = bench::render(host, m, options);
        EXPECT_TRUE(picture.problems.empty()) << picture.problems.front();
        EXPECT_TRUE(host.problems().empty());
        return std::move(picture.image);
    }

    std::optional<Spot> tip(const art::Image& image, Point pivot, double scale = 1) {
        const int reach = needle_length + 5;
        return centre_of(image, int((pivot.x - reach) * scale), int((pivot.y - reach) * scale),
                         int((pivot.x + reach) * scale), int((pivot.y + reach) * scale), tip_weight);
    }

    ElementHeader* element_of(u32 token) {
        for (ElementHeader* e : elements_of(m)) {
            if (e->type == ElementType::needle && reinterpret_cast<Needle*>(e)->source.token == token) return e;
            if (e->type == ElementType::icon && reinterpret_cast<Icon*>(e)->source.token == token) return e;
        }
        return nullptr;
    }
};

void expect_near(std::optional<Spot> found, Spot expected, double tolerance = 1.0) {
    ASSERT_TRUE(found) << "part not drawn";
    EXPECT_NEAR(found->x, expected.x, tolerance);
    EXPECT_NEAR(found->y, expected.y, tolerance);
}

// ---- Needles ----------------------------------------------------------------

TEST_F(RenderTest, NeedleTipLandsOnEveryTablePointAndTurnsClockwiseBetweenThem) {
    const double a0 = angle_of(wrap_rows[0].offset), a1 = angle_of(wrap_rows[1].offset);
    const double a2 = angle_of(wrap_rows[2].offset), a3 = angle_of(wrap_rows[3].offset);
    const double b0 = angle_of(two_rows[0].offset), b1 = angle_of(two_rows[1].offset);
    ASSERT_GT(a0, 300.0);  // so that the first segment passes through straight up
    const struct {
        const char* what;
        u32 token;
        Point pivot;
        double value;
        double angle;
    } cases[] = {
        {"wrap entry 0", token_wrap, wrap_pivot, 0.0, a0},
        {"wrap entry 1", token_wrap, wrap_pivot, 10.0, a1},
        {"wrap entry 2", token_wrap, wrap_pivot, 20.0, a2},
        {"wrap entry 3", token_wrap, wrap_pivot, 30.0, a3},
        {"wrap through straight up", token_wrap, wrap_pivot, 5.0, a0 + (360 + a1 - a0) / 2},
        {"wrap, a quarter into 1..2", token_wrap, wrap_pivot, 12.5, a1 + (a2 - a1) / 4},
        {"wrap, halfway 2..3", token_wrap, wrap_pivot, 25.0, (a2 + a3) / 2},
        {"wrap below the first value", token_wrap, wrap_pivot, -3.0, a0},
        {"wrap beyond the last value", token_wrap, wrap_pivot, 40.0, a3},
        {"two entries, first (falling values)", token_two, two_pivot, 1.0, b0},
        {"two entries, second", token_two, two_pivot, -1.0, b1},
        {"two entries, halfway the long way round", token_two, two_pivot, 0.0, (b0 + b1) / 2},
        {"two entries, above the first value", token_two, two_pivot, 2.0, b0},
        {"two entries, below the last value", token_two, two_pivot, -5.0, b1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.set(c.token, c.value);
        host.frame();
        expect_near(tip(draw(), c.pivot), tip_at(c.pivot, c.angle));
    }
    // Entries land on the table's own points.
    host.set(token_wrap, 20.0);
    host.frame();
    expect_near(tip(draw(), wrap_pivot),
                {wrap_pivot.x + wrap_rows[2].offset.x + 0.5, wrap_pivot.y + wrap_rows[2].offset.y + 0.5});
    // And at twice the size, twice as far.
    const art::Image big = draw({.scale = 2.0});
    EXPECT_EQ(big.width, 2 * background_size.width);
    EXPECT_EQ(big.height, 2 * background_size.height);
    expect_near(tip(big, wrap_pivot, 2.0), tip_at(wrap_pivot, a2, 2.0), 2.0);
}

TEST_F(RenderTest, NeedleWithoutTableTakesItsValueAsDegreesFromThreeOClock) {
    const struct {
        double value;
        double angle_from_up;
    } cases[] = {{0, 90}, {-90, 0}, {90, 180}, {180, 270}, {45, 135}, {450, 180}, {-135, 315}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        host.set(token_free, c.value);
        host.frame();
        expect_near(tip(draw(), free_pivot), tip_at(free_pivot, c.angle_from_up));
    }
}

TEST_F(RenderTest, MaximumTurnLimitsEachUpdateNotEachPicture) {
    auto drawn = [&] { return host.state(element_of(token_slow))->drawn_angle.value(); };
    host.set(token_slow, 0.0);
    host.frame();
    EXPECT_DOUBLE_EQ(drawn(), 0.0);  // the first update places it

    host.set(token_slow, 90.0);
    host.frame();
    EXPECT_DOUBLE_EQ(drawn(), 5.0);
    host.frames(3);
    EXPECT_DOUBLE_EQ(drawn(), 20.0);
    draw();
    expect_near(tip(draw(), slow_pivot), tip_at(slow_pivot, 20.0));
    EXPECT_DOUBLE_EQ(drawn(), 20.0);

    // Back toward a nearer target: no overshoot.
    host.set(token_slow, 12.0);
    host.frame();
    EXPECT_DOUBLE_EQ(drawn(), 15.0);
    host.frame();
    EXPECT_DOUBLE_EQ(drawn(), 12.0);
    host.frame();
    EXPECT_DOUBLE_EQ(drawn(), 12.0);
}

// ---- Moving images ------------------------------------------------------------

// Where the strip stands for a value is the scene's (scene_test.cpp); here,
// that it is drawn there, only through the window's opening, under its frame.
TEST_F(RenderTest, MovingImageDrawsItsStripAtItsOffsetOnlyThroughTheWindow) {
    const struct {
        const char* what;
        Point position;
        u32 x_token, y_token;
        double x, y;
        int offset_x, offset_y;
    } cases[] = {
        {"across, halfway", across_position, token_across_x, token_across_y, 50, 1,
         (strip_size.width - window_size.width) / 2, 0},
        {"reversed y at 5", reversed_position, token_reversed_x, token_reversed_y, 50, 5, 0, 15},
    };
    const int wx = 20, wy = 10;  // inside the window's opening
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.set(c.x_token, c.x);
        host.set(c.y_token, c.y);
        host.frame();
        const art::Image image = draw();
        const art::Rgb seen = image.at(c.position.x + wx, c.position.y + wy);
        EXPECT_EQ(seen.b, strip_blue);
        EXPECT_EQ(seen.r, strip_red(wx + c.offset_x));
        EXPECT_EQ(seen.g, strip_green(wy + c.offset_y));
        // The window's frame is drawn over the strip.
        EXPECT_EQ(image.at(c.position.x + 1, c.position.y + 1), rgb(window_frame));
        EXPECT_EQ(image.at(c.position.x + window_size.width - 2, c.position.y + window_size.height - 2),
                  rgb(window_frame));
        // Nothing of the strip outside the window.
        EXPECT_EQ(image.at(c.position.x + window_size.width + 2, c.position.y + wy), grey);
    }
}

// ---- Sprite -------------------------------------------------------------------

TEST_F(RenderTest, SpriteTurnsCounterClockwiseAboutItsPivotInsideItsMask) {
    const double reach = (texture_size.height / 2.0 - (texture_mark_box.y + texture_mark_box.height / 2.0)) *
                         sprite_texture_scale;  // 34.5 from the pivot
    const double px = sprite_pivot.x + 0.5, py = sprite_pivot.y + 0.5;
    const struct {
        double rotation, x, y;
        Spot mark;
    } cases[] = {
        {0, 0, 0, {px, py - reach}},
        {90, 0, 0, {px - reach, py}},  // counter-clockwise: the top goes left
        {-90, 0, 0, {px + reach, py}},
        {90, 40, -30, {px - reach, py}},  // x and y sources with scale 0 move nothing
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        host.set(token_sprite_rotation, c.rotation);
        host.set(token_sprite_x, c.x);
        host.set(token_sprite_y, c.y);
        host.frame();
        const art::Image image = draw();
        expect_near(centre_of(image, sprite_position.x, sprite_position.y, sprite_position.x + mask_size.width,
                              sprite_position.y + mask_size.height, mark_weight),
                    c.mark);
        // The texture under the mask's opaque band does not show; the band does.
        EXPECT_EQ(image.at(sprite_pivot.x, sprite_position.y + mask_band_from + 5), rgb(mask_band));
        // The texture's black corners are transparent: the background shows.
        EXPECT_EQ(image.at(209, 99), grey);
        // Some of the texture itself is drawn.
        EXPECT_EQ(image.at(sprite_pivot.x, sprite_pivot.y), rgb(texture_green));
    }
}

// ---- Tree, icons, black ---------------------------------------------------------

TEST_F(RenderTest, HiddenParentIsSkippedButItsChildIsDrawn) {
    host.frame();
    const art::Image image = draw();
    ElementHeader* parent = nullptr;
    for (ElementHeader* e : elements_of(m))
        if (e->bitmap_id == bitmap_parent) parent = e;
    ASSERT_NE(parent, nullptr);
    ASSERT_TRUE(is_hidden(*parent));
    EXPECT_EQ(image.at(parent_position.x + 1, parent_position.y + 1), grey);
    EXPECT_EQ(image.at(child_position.x + 1, child_position.y + 1), rgb(child_cyan));
}

TEST_F(RenderTest, IconShowsImageIdPlusThreeKForItsTruncatedLimitedValue) {
    const struct {
        double value;
        int image;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {1.9, 1}, {2.99, 2}, {-0.5, 0}, {-1, 0}, {3, 2}, {1e12, 2}, {NAN, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        host.set(token_icon_choice, c.value);
        host.set(token_icon_single, c.value);
        host.frame();
        const art::Image image = draw();
        EXPECT_EQ(image.at(icon_choice_position.x + 2, icon_choice_position.y + 2), rgb(icon_images[c.image]));
        // One image: the bitmap id itself, whatever the value.
        EXPECT_EQ(image.at(icon_single_position.x + 2, icon_single_position.y + 2), rgb(icon_images[0]));
    }
}

TEST_F(RenderTest, BlackIsTransparentPerFlagsAndAlwaysInNeedles) {
    host.set(token_free, 0.0);  // pointing right, unturned
    host.set(token_across_x, 0.0);
    host.set(token_reversed_y, 20.0);
    host.frame();
    const art::Image image = draw();
    const art::Rgb black = art::exact_black, yellow = rgb(half_yellow);
    const struct {
        const char* what;
        Point position;
        art::Rgb left_half;
    } cases[] = {
        {"static image, flags 0", static_opaque_position, black},
        {"static image, flags 1", static_clear_position, grey},
        {"icon, flags 2", icon_opaque_position, black},
        {"icon, flags 3", icon_clear_position, grey},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(image.at(c.position.x + 2, c.position.y + 8), c.left_half);
        EXPECT_EQ(image.at(c.position.x + 12, c.position.y + 8), yellow);
    }
    // The strips' black columns, seen through the windows at offset 0.
    const int column = (strip_black_from + strip_black_to) / 2;
    EXPECT_EQ(image.at(across_position.x + column, across_position.y + 10), grey) << "moving image, flags 3";
    EXPECT_EQ(image.at(reversed_position.x + column, reversed_position.y + 10), black) << "moving image, flags 2";
    // A needle with flags 2: its black rows are transparent all the same.
    EXPECT_EQ(image.at(free_pivot.x + 10, free_pivot.y - 2), grey);
    EXPECT_EQ(image.at(free_pivot.x + 10, free_pivot.y), rgb(needle_white));
}

// ---- Strings -----------------------------------------------------------------------

TEST_F(RenderTest, StringFillsItsBoxAndShowsAtMostItsCharacterCount) {
    host.frame();
    const art::Image image = draw();
    auto region_equal = [&](Point a, Point b) {
        for (int y = 0; y < string_box.height; ++y)
            for (int x = 0; x < string_box.width; ++x)
                if (!(image.at(a.x + x, a.y + y) == image.at(b.x + x, b.y + y))) return false;
        return true;
    };
    // Colours are 0x00BBGGRR.
    EXPECT_EQ(image.at(string_four_position.x, string_four_position.y), (art::Rgb{0x10, 0x20, 0x40}));
    int inked = 0;
    for (int y = 0; y < string_box.height; ++y)
        for (int x = 0; x < string_box.width; ++x)
            inked += image.at(string_four_position.x + x, string_four_position.y + y).r > 0xC0;
    EXPECT_GT(inked, 20);
    // Five characters left in a buffer of four show as the four.
    EXPECT_TRUE(region_equal(string_cut_position, string_four_position));
    EXPECT_FALSE(region_equal(string_five_position, string_four_position));
}

// A line of the face (its ascent and descent) is the box's height: digits,
// some 0.69 of the face's size, stand about 0.62 of the box tall, centred.
// Font metrics measured hinted at a size of 1 would round to whole pixels
// and draw the text at half that.
TEST_F(RenderTest, StringIsSizedSoThatALineIsTheBoxHeight) {
    host.frame();
    const art::Image image = draw();
    int top = string_box.height, bottom = -1;
    for (int y = 0; y < string_box.height; ++y)
        for (int x = 0; x < string_box.width; ++x)
            if (image.at(string_four_position.x + x, string_four_position.y + y).r > 0xC0) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    const int tall = bottom - top + 1;
    EXPECT_GE(tall, string_box.height * 0.5);
    EXPECT_LE(tall, string_box.height * 0.8);
}

TEST(RenderFaces, ArialResolvesToAMetricCompatibleFace) {
    EXPECT_EQ(bench::resolved_face("Arial", 400), "Liberation Sans Regular");
    EXPECT_EQ(bench::resolved_face("Arial Bold", 400), "Liberation Sans Bold");
    EXPECT_EQ(bench::resolved_face("Arial", 700), "Liberation Sans Bold");
}

// ---- Failures and night ------------------------------------------------------------

TEST_F(RenderTest, FailureActionOneFreezesActionThreeStopsDrawingOthersDoNothing) {
    auto icon_colour = [](const art::Image& image) {
        return image.at(icon_failing_position.x + 2, icon_failing_position.y + 2);
    };
    host.set(token_free, 0.0);
    host.set(token_icon_failing, 1.0);
    host.frame();

    // Action 1: the values change, the pictures do not.
    host.failures().insert(failure_freeze_key);
    host.set(token_free, 90.0);
    host.set(token_icon_failing, 2.0);
    host.frames(2);
    art::Image image = draw();
    expect_near(tip(image, free_pivot), tip_at(free_pivot, 90.0));
    EXPECT_EQ(icon_colour(image), rgb(icon_images[1]));
    host.failures().erase(failure_freeze_key);
    host.frame();
    image = draw();
    expect_near(tip(image, free_pivot), tip_at(free_pivot, 180.0));
    EXPECT_EQ(icon_colour(image), rgb(icon_images[2]));

    // Action 2: nothing.
    host.failures().insert(failure_other_key);
    host.set(token_icon_failing, 0.0);
    host.frame();
    image = draw();
    EXPECT_EQ(icon_colour(image), rgb(icon_images[0]));
    ASSERT_TRUE(tip(image, free_pivot));

    // Action 3: not drawn; the rest is.
    host.failures().insert(failure_hide_key);
    host.frame();
    image = draw();
    EXPECT_EQ(icon_colour(image), grey);
    EXPECT_FALSE(tip(image, free_pivot));
    EXPECT_EQ(image.at(icon_choice_position.x + 2, icon_choice_position.y + 2), rgb(icon_images[0]));
}

TEST_F(RenderTest, NightDimsAllButBrightArtwork) {
    host.frame();
    const art::Image day = draw();
    const art::Image night = draw({.night = true});
    const art::Rgb amber = rgb(lamp_amber);
    auto at = [](const art::Image& image, Point p) { return image.at(p.x + 2, p.y + 2); };
    EXPECT_EQ(at(day, lamp_normal_position), amber);
    EXPECT_EQ(at(day, lamp_bright_position), amber);
    EXPECT_EQ(at(night, lamp_bright_position), amber);
    const art::Rgb dim = at(night, lamp_normal_position);
    EXPECT_LT(dim.r, amber.r * 0.4);
    EXPECT_LT(dim.g, amber.g * 0.4);
    EXPECT_LT(dim.b, amber.b * 0.4);
    EXPECT_GT(double(dim.b) / amber.b, double(dim.r) / amber.r);  // a blue cast
    EXPECT_LT(night.at(300, 230).r, grey.r * 0.4);  // the background too
}

}  // namespace

// ---- Drawing only what changed ----------------------------------------------------

// The panel's words as RGB: the byte the drawing library leaves unused is not
// part of the picture.
std::vector<std::uint32_t> rgb_words(const bench::Frame& frame) {
    std::vector<std::uint32_t> words(frame.pixels.begin(), frame.pixels.end());
    for (std::uint32_t& w : words) w &= 0x00FFFFFFu;
    return words;
}

std::size_t area(const std::vector<bench::FrameBox>& boxes) {
    std::size_t sum = 0;
    for (const bench::FrameBox& b : boxes) sum += static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height);
    return sum;
}

// A flight of a few seconds (the airspeed sweeping, the lights switched on,
// the clock running) painted frame after frame by one painter: after every
// frame its picture is the one drawn afresh, at full size and scaled, by day
// and at night; a frame that changed nothing paints nothing; a frame where
// a few needles move paints a small part of the panel.
TEST(Painter, PaintsOnlyWhatChangedAndLeavesThePictureOfAFreshRender) {
    TempFile scenario("painted.toml", R"([scenario]
name = "painted"
end = 1.5
[[keyframe]]
time = 0
set = { 0x3D = 60 }
[[keyframe]]
time = 0.5
click = [{ gauge = "zanth_overhead", at = [30, 25] }]
[[keyframe]]
time = 1.5
set = { 0x3D = 300 }
)");
    const struct {
        const char* what;
        bench::RenderOptions look;
    } looks[] = {
        {"by day", {}},
        {"at night", {.night = true}},
        {"at a third of the size", {.scale = 1.0 / 3}},
    };
    for (const auto& look : looks) {
        SCOPED_TRACE(look.what);
        bench::Options options;
        options.panel = source_file("panel/trijet.toml");
        options.modules_dir = module_dir();
        options.scenario = scenario.path();
        bench::Session session(options);
        bench::Painter painter;
        const auto paint = [&] {
            bench::Panel& panel = *session.panel();
            return painter.paint(session.host(), panel.gauges(), panel.layout().width, panel.layout().height,
                                 panel.layout().paint, look.look);
        };
        std::size_t frames = 0, whole = 0, partial = 0;
        session.run([&](double) {
            const std::vector<bench::FrameBox> painted = paint();
            const bench::Frame fresh = bench::render_panel_frame(session.host(), *session.panel(), look.look);
            const std::size_t all = static_cast<std::size_t>(fresh.width) * static_cast<std::size_t>(fresh.height);
            ASSERT_EQ(rgb_words(painter.frame()), rgb_words(fresh)) << "frame " << frames;
            if (area(painted) == all) ++whole;
            if (!painted.empty() && area(painted) < all / 4) ++partial;
            EXPECT_TRUE(paint().empty()) << "frame " << frames << ": painted again with nothing changed";
            ++frames;
        });
        EXPECT_EQ(frames, 46u);
        EXPECT_EQ(whole, 1u) << "only the first frame is painted whole";
        EXPECT_GT(partial, 30u) << "frames where a few needles move";
        finish(session.host());
    }
}

// A new look, or a painter told to forget, paints the whole picture again.
TEST(Painter, NothingToPaintForTheSameSceneAndTheWholeForANewLook) {
    PanelBench panel;
    panel.host.frame();
    bench::Painter painter;
    bench::Panel& p = *panel.panel;
    const auto paint = [&](bench::RenderOptions look) {
        return painter.paint(panel.host, p.gauges(), p.layout().width, p.layout().height, p.layout().paint, look);
    };
    EXPECT_EQ(area(paint({})), std::size_t(p.layout().width) * std::size_t(p.layout().height));
    EXPECT_TRUE(paint({}).empty());
    EXPECT_EQ(area(paint({.night = true})), std::size_t(p.layout().width) * std::size_t(p.layout().height));
    painter.forget();
    EXPECT_EQ(area(paint({.night = true})), std::size_t(p.layout().width) * std::size_t(p.layout().height));
}

// Gauges apart (the window's modules side by side): after frames of
// partial paints, each gauge's part of the picture is its own picture, bit
// for bit, as the picture of a panel need not be.
TEST(Painter, ApartEachGaugeIsItsOwnPicture) {
    bench::Options options;
    options.modules = {module_path("zanth_asi"), module_path("zanth_engine"), module_path("zanth_vsi")};
    bench::Flight flight(options);
    bench::Painter painter;
    flight.aircraft().set("airspeed", 250);
    for (int i = 0; i < 40; ++i) {
        flight.update();
        painter.paint_apart(flight.host(), flight.gauges(), flight.width(), flight.height(), bench::behind_the_gauge);
    }
    const art::Image apart = bench::image_of(painter.frame());
    for (const bench::PlacedGauge& g : flight.gauges()) {
        SCOPED_TRACE(g.module->name);
        const art::Image own = bench::render(flight.host(), *g.module).image;
        int differing = 0;
        for (int y = 0; y < g.height; ++y)
            for (int x = 0; x < g.width; ++x) differing += apart.at(g.x + x, g.y + y) == own.at(x, y) ? 0 : 1;
        EXPECT_EQ(differing, 0);
    }
}
