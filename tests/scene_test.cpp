// The drawing semantics as the back ends receive them: the scene of draw
// operations of the fixture gauge with every element type (and of a real
// gauge's readouts), read op by op.
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <numbers>

#include "fixtures/all_types/all_types.h"
#include "host/library.h"
#include "scene/scene.h"
#include "support.h"

namespace {

using namespace test;
using namespace zanth::all_types;
using bench::DrawKind;
using bench::DrawOp;
using bench::Scene;

// Short names let the expected rows below read as plain ORs of draw flags. The rows are compared
// for equality, so a flag too many fails as surely as one missing.
constexpr std::uint32_t transparent = bench::draw_black_transparent;
constexpr std::uint32_t dimmed = bench::draw_dimmed;
constexpr std::uint32_t smooth = bench::draw_smooth;
constexpr std::uint32_t windowed = bench::draw_through_window;

// A point in doubles, since pixel centres lie on halves: the centre of pixel 3 is 3.5.
struct Spot {
    double x, y;
};

// Where the op's matrix takes a bitmap point.
Spot map(const DrawOp& op, Spot p) {
    // The six entries run column by column: m[0], m[1] is where the x axis goes, m[2], m[3] where
    // the y axis goes, and m[4], m[5] the shift. So {1, 0, 0, 1, 7, 9} takes (2, 3) to (9, 12).
    const double* m = op.matrix;
    return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

// The tolerance is for results that pass through sine and cosine; placements that need neither are
// compared exactly, by expect_translation.
void expect_near(Spot found, Spot expected, double tolerance = 1e-9) {
    EXPECT_NEAR(found.x, expected.x, tolerance);
    EXPECT_NEAR(found.y, expected.y, tolerance);
}

// Exact equality on purpose: an unturned bitmap has to land on whole pixels with entries of
// exactly 1 and 0, not values a rounding step away from them.
void expect_translation(const DrawOp& op, double x, double y) {
    const double expected[6] = {1, 0, 0, 1, x, y};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(op.matrix[i], expected[i]) << "matrix entry " << i;
}

// An op holds only an offset and a length into its scene's shared text, so pass the scene the op
// was read from. A copied op outlives the next scene_now, but its text does not.
std::string text_of(const Scene& scene, const DrawOp& op) { return scene.text.substr(op.text_offset, op.text_length); }

struct SceneTest : ::testing::Test {
    Bench bench{{"zanth_fixture_all_types"}};
    // This reference and the next point into `bench`, which must therefore stay declared before
    // them: members are initialised in the order of their declaration.
    Module& m = bench[0];
    Host& host = bench.host;
    Scene scene;

    void SetUp() override { host.start(); }

    // Runs one host frame, then rebuilds the one `scene` member. Each call thus advances the gauge
    // by a step, which matters for slow needles, and replaces what an earlier returned reference
    // shows. Keep a count or a copied op if the former scene is still needed.
    const Scene& scene_now(bool night = false) {
        host.frame();
        bench::scene_of(host, m, night, scene);
        // The streamed front() is evaluated only when the expectation fails, so it is not called
        // on an empty list.
        EXPECT_TRUE(scene.problems.empty()) << scene.problems.front();
        return scene;
    }

    // The ops placing `id`, in drawing order.
    std::vector<DrawOp> ops_of(s32 id) const {
        // Copies, so the result stays valid after the next scene_now.
        std::vector<DrawOp> found;
        for (const DrawOp& op : scene.ops)
            if (op.kind == DrawKind::bitmap && op.bitmap == id) found.push_back(op);
        return found;
    }

    // The one op at this element position (a translation's corner, a
    // window's box), or a failure.
    DrawOp op_at(Point position) const {
        // Returns the first match in drawing order, compared exactly. A turned needle can't be
        // found this way, because its shift entries mix the pivot with the angle; needle_at is for
        // those.
        for (const DrawOp& op : scene.ops) {
            // Behind a window the matrix carries the moved strip or the turned texture, so only
            // the box still tells the element's position. Text ops are likewise looked up by their
            // box.
            const bool boxed = (op.flags & windowed) != 0 || op.kind == DrawKind::text;
            const double x = boxed ? op.box[0] : op.matrix[4], y = boxed ? op.box[1] : op.matrix[5];
            if (x == position.x && y == position.y) return op;
        }
        // The failure does not end the test: the caller goes on with a zeroed op, so the checks
        // that follow it may fail as well.
        ADD_FAILURE() << "no op at " << position.x << ", " << position.y;
        return {};
    }

    // Finds a needle whatever its angle, since a turn leaves the pivot's centre in place. Only x
    // is compared, so the needles of the fixture need pivots with different x.
    DrawOp needle_at(Point pivot) const {
        for (const DrawOp& op : ops_of(bitmap_needle))
            if (std::abs(map(op, {needle_pivot.x + 0.5, needle_pivot.y + 0.5}).x - (pivot.x + 0.5)) < 1e-9) return op;
        ADD_FAILURE() << "no needle pivoted at " << pivot.x << ", " << pivot.y;
        return {};
    }
};

// ---- The tree -----------------------------------------------------------------

TEST_F(SceneTest, ElementsInDrawingOrderWithTheirFlags) {
    // One row per op, in drawing order, with -1 where an op has no bitmap or no window. The flags
    // in the row comments are the element's own image flags, while the last column holds the op's
    // draw flags that come of them.
    const struct Row {
        DrawKind kind;
        s32 bitmap, window;
        std::uint32_t flags;
    } expected[] = {
        {DrawKind::bitmap, bitmap_background, -1, transparent},
        {DrawKind::bitmap, bitmap_needle, -1, transparent | smooth},  // flags 2: black transparent all the same
        {DrawKind::bitmap, bitmap_needle, -1, transparent | smooth},
        {DrawKind::bitmap, bitmap_needle, -1, transparent | smooth},
        {DrawKind::bitmap, bitmap_needle, -1, transparent | smooth},
        {DrawKind::bitmap, bitmap_strip, bitmap_window, transparent | windowed},  // flags 3
        {DrawKind::bitmap, bitmap_strip, bitmap_window, windowed},                // flags 2
        {DrawKind::bitmap, bitmap_texture, bitmap_mask, transparent | smooth | windowed},  // flags 0
        {DrawKind::bitmap, bitmap_icon, -1, 0},
        {DrawKind::bitmap, bitmap_icon, -1, 0},
        {DrawKind::bitmap, bitmap_icon, -1, 0},
        // the hidden parent gives nothing; its child is drawn
        {DrawKind::bitmap, bitmap_child, -1, 0},
        {DrawKind::bitmap, bitmap_half_black, -1, 0},            // static, flags 0
        {DrawKind::bitmap, bitmap_half_black, -1, transparent},  // static, flags 1
        {DrawKind::bitmap, bitmap_half_black, -1, 0},            // icon, flags 2
        {DrawKind::bitmap, bitmap_half_black, -1, transparent},  // icon, flags 3
        {DrawKind::bitmap, bitmap_lamp, -1, transparent},
        {DrawKind::bitmap, bitmap_lamp, -1, transparent},
        {DrawKind::text, -1, -1, bench::draw_bold},
        {DrawKind::text, -1, -1, bench::draw_bold},
        {DrawKind::text, -1, -1, bench::draw_bold},
    };
    const Scene& s = scene_now();
    // Has to be an ASSERT: the loop below indexes `expected` by the scene's size and would run
    // past its end if the scene held more ops.
    ASSERT_EQ(s.ops.size(), std::size(expected));
    for (std::size_t i = 0; i < s.ops.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(s.ops[i].kind, expected[i].kind);
        EXPECT_EQ(s.ops[i].bitmap, expected[i].bitmap);
        EXPECT_EQ(s.ops[i].window, expected[i].window);
        EXPECT_EQ(s.ops[i].flags, expected[i].flags);
        EXPECT_EQ(s.ops[i].reserved, 0u);
    }
    // Static images and icons sit at their positions, unturned.
    expect_translation(op_at(child_position), child_position.x, child_position.y);
    expect_translation(op_at(static_clear_position), static_clear_position.x, static_clear_position.y);
}

TEST_F(SceneTest, FailuresStopDrawingOnlyWithActionThree) {
    // Taken as a number, not as a reference to the scene, because every later scene_now refills
    // that same scene.
    const std::size_t all = scene_now().ops.size();
    const struct {
        u32 key;
        std::size_t missing;  // the free needle and the failing icon share the list
    } cases[] = {{failure_freeze_key, 0}, {failure_other_key, 0}, {failure_hide_key, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Replaces the whole list, so each case runs with its one failure alone.
        host.failures() = {c.key};
        const Scene& s = scene_now();
        EXPECT_EQ(s.ops.size(), all - c.missing);
        // Of the two ops that the hiding failure takes away one is a needle, so 4 - 2 / 2 = 3
        // remain; with the other keys all 4 do.
        EXPECT_EQ(ops_of(bitmap_needle).size(), 4 - c.missing / 2);
        // An icon may show any of its three images, whose ids lie three apart, so the icons are
        // counted over all three ids: 3 as a rule, 2 when the failing one is hidden.
        EXPECT_EQ(ops_of(bitmap_icon).size() + ops_of(bitmap_icon + 3).size() + ops_of(bitmap_icon + 6).size(),
                  3 - c.missing / 2);
    }
}

TEST_F(SceneTest, IconShowsImageIdPlusThreeKForItsTruncatedLimitedValue) {
    // Values are cut toward zero and held to 0..2: 2.99 gives 2, -0.5 gives 0 and 3 gives 2. The
    // value 1e12 does not fit a 32-bit integer, so the limit must hold for values no plain
    // conversion could carry. NaN counts as 0, while the infinities go to the nearer end.
    const struct {
        double value;
        int image;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {1.9, 1}, {2.99, 2}, {-0.5, 0}, {-1, 0}, {3, 2}, {1e12, 2}, {-1e12, 0},
                 {NAN, 0}, {INFINITY, 2}, {-INFINITY, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        host.set(token_icon_choice, c.value);
        host.set(token_icon_single, c.value);
        scene_now();
        // Image 2, for instance, is bitmap_icon + 6.
        EXPECT_EQ(op_at(icon_choice_position).bitmap, bitmap_icon + 3 * c.image);
        EXPECT_EQ(op_at(icon_single_position).bitmap, bitmap_icon) << "one image, whatever the value";
    }
}

// ---- Needles --------------------------------------------------------------------

// The bitmap's pivot centre lands on the element position's, and its tip
// centre 25 pixels away along the needle's angle (clockwise from up).
TEST_F(SceneTest, NeedleMatrixTurnsTheBitmapAboutItsPivotOntoTheAngle) {
    // The table's first row is an offset from the pivot, so the expected angle is computed from
    // the row itself and follows the fixture if its table changes.
    const double up_to_first = direction_deg(wrap_pivot, {wrap_pivot.x + wrap_rows[0].offset.x,
                                                          wrap_pivot.y + wrap_rows[0].offset.y});
    // Without a table the value is in degrees from 3 o'clock, so the angle from up is the value
    // plus 90: 135 gives 225. Both NaN and infinity fall back to 0 there, hence 90; with a table
    // NaN falls to the first entry.
    const struct {
        const char* what;
        u32 token;
        Point pivot;
        double value;
        double angle;
    } cases[] = {
        {"no table, 0: 3 o'clock", token_free, free_pivot, 0.0, 90},
        {"no table, -90: up", token_free, free_pivot, -90.0, 0},
        {"no table, 90: down", token_free, free_pivot, 90.0, 180},
        {"no table, 135", token_free, free_pivot, 135.0, 225},
        {"no table, NaN as 0", token_free, free_pivot, NAN, 90},
        {"no table, infinity as 0", token_free, free_pivot, INFINITY, 90},
        {"table, its second entry: up", token_wrap, wrap_pivot, 10.0, 0},
        {"table, NaN at its first entry", token_wrap, wrap_pivot, NAN, up_to_first},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.set(c.token, c.value);
        scene_now();
        const DrawOp op = needle_at(c.pivot);
        const double a = c.angle * std::numbers::pi / 180.0;
        expect_near(map(op, {needle_pivot.x + 0.5, needle_pivot.y + 0.5}), {c.pivot.x + 0.5, c.pivot.y + 0.5});
        // The y axis points down, so up is minus the cosine. At 90 degrees the sine is 1 and the
        // cosine 0, and the tip lies straight to the right of the pivot.
        expect_near(map(op, {needle_tip_point.x + 0.5, needle_tip_point.y + 0.5}),
                    {c.pivot.x + 0.5 + needle_length * std::sin(a), c.pivot.y + 0.5 - needle_length * std::cos(a)});
        // A turn, not a stretch.
        EXPECT_NEAR(op.matrix[0] * op.matrix[3] - op.matrix[1] * op.matrix[2], 1.0, 1e-12);
    }
    // Unturned, the matrix is the plain translation, exactly.
    host.set(token_free, 0.0);
    scene_now();
    // Value 0 points to 3 o'clock, the way the artwork itself lies, so nothing is turned. The half
    // pixels of the two pivot centres cancel, which leaves the plain difference of the pivots.
    expect_translation(needle_at(free_pivot), free_pivot.x - needle_pivot.x, free_pivot.y - needle_pivot.y);
}

TEST_F(SceneTest, NeedleIsDrawnAtItsDrawnAngleNotItsTarget) {
    host.set(token_slow, 0.0);
    // Lets the needle come to rest at 0, straight up, before its target jumps. Each scene_now is
    // one update, so a further call after the jump would carry the needle past the 5 degrees
    // expected below.
    scene_now();
    host.set(token_slow, 90.0);  // 90 degrees away, at most 5 an update
    scene_now();
    const double a = 5.0 * std::numbers::pi / 180.0;
    expect_near(map(needle_at(slow_pivot), {needle_tip_point.x + 0.5, needle_tip_point.y + 0.5}),
                {slow_pivot.x + 0.5 + needle_length * std::sin(a), slow_pivot.y + 0.5 - needle_length * std::cos(a)});
}

// ---- Moving images and the sprite -----------------------------------------------------

TEST_F(SceneTest, StripIsPlacedAtPositionLessItsOffsetBehindItsWindow) {
    // The travel is how far a strip can slide before its far edge meets the window's: its size
    // less the window's, on each axis.
    const double travel_x = strip_size.width - window_size.width;    // 120
    const double travel_y = strip_size.height - window_size.height;  // 20
    // The offset is the share of the range covered, times the travel: x at 25 of 0..100 gives 120
    // / 4 = 30, and y at 5 on the range from 20 down to 0 gives 15 / 20 of 20 = 15. Values outside
    // stop at the nearer end, NaN counts as the start, and equal start and end give no offset.
    const struct {
        const char* what;
        Point position;
        u32 x_token, y_token;
        double x, y;
        double offset_x, offset_y;
    } cases[] = {
        {"x at its start; y start = end", across_position, token_across_x, token_across_y, 0, 1, 0, 0},
        {"x at its end", across_position, token_across_x, token_across_y, 100, 1, travel_x, 0},
        {"x a quarter", across_position, token_across_x, token_across_y, 25, 1, travel_x / 4, 0},
        {"x beyond its end", across_position, token_across_x, token_across_y, 150, 1, travel_x, 0},
        {"x before its start", across_position, token_across_x, token_across_y, -20, 1, 0, 0},
        {"x not a number", across_position, token_across_x, token_across_y, NAN, 1, 0, 0},
        {"x infinite", across_position, token_across_x, token_across_y, INFINITY, 1, travel_x, 0},
        {"reversed y at its start (20)", reversed_position, token_reversed_x, token_reversed_y, 50, 20, 0, 0},
        {"reversed y at its end (0)", reversed_position, token_reversed_x, token_reversed_y, 50, 0, 0, travel_y},
        {"reversed y at 5", reversed_position, token_reversed_x, token_reversed_y, 50, 5, 0, 15},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.set(c.x_token, c.x);
        host.set(c.y_token, c.y);
        scene_now();
        const DrawOp op = op_at(c.position);
        EXPECT_EQ(op.bitmap, bitmap_strip);
        EXPECT_EQ(op.window, bitmap_window);
        // A growing offset pulls the strip left and up, which brings its later parts into view,
        // hence the subtraction.
        expect_translation(op, c.position.x - c.offset_x, c.position.y - c.offset_y);
        // The box is the window's and stays put however far the strip behind it has moved.
        const double box[4] = {double(c.position.x), double(c.position.y), double(window_size.width),
                               double(window_size.height)};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(op.box[i], box[i]) << "box entry " << i;
    }
}

TEST(StripOffset, TravelIsTheStripLessItsWindowAndNoneWithoutOne) {
    // Half of a travel of 60 - 40 = 20 is 10. A strip no larger than its window has no travel, not
    // a negative one, and a range of 7 to 7 gives 0 where a plain division would have a zero
    // divisor.
    const struct {
        double value, start, end;
        int strip, window;
        double offset;
    } cases[] = {
        {50, 0, 100, 40, 40, 0}, {50, 0, 100, 30, 40, 0}, {50, 0, 100, 60, 40, 10}, {50, 7, 7, 60, 40, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bench::strip_offset(c.value, c.start, c.end, c.strip, c.window), c.offset)
            << c.strip << " behind " << c.window;
}

TEST_F(SceneTest, SpriteMatrixTakesTheTextureOntoThePivotScaledAndTurnedCounterClockwise) {
    const double px = sprite_pivot.x + 0.5, py = sprite_pivot.y + 0.5;
    // The distance from the texture's centre up to the centre of its mark, scaled. The mark sits
    // straight above the centre, so following it shows both the sense of the turn and the scale.
    const double reach = (texture_size.height / 2.0 - (texture_mark_box.y + texture_mark_box.height / 2.0)) *
                         sprite_texture_scale;  // 34.5
    const Spot mark = {texture_mark_box.x + texture_mark_box.width / 2.0,
                       texture_mark_box.y + texture_mark_box.height / 2.0};
    // Positive rotation is counter-clockwise: 90 takes the mark from above the pivot to its left,
    // at px - reach. A rotation that is not finite is drawn as 0.
    const struct {
        double rotation, x, y;
        Spot mark;
    } cases[] = {
        {0, 0, 0, {px, py - reach}},
        {90, 0, 0, {px - reach, py}},
        {-90, 0, 0, {px + reach, py}},
        {180, 0, 0, {px, py + reach}},
        {90, 40, -30, {px - reach, py}},  // the x and y sources have scale 0
        {NAN, 0, 0, {px, py - reach}},
        {INFINITY, 0, 0, {px, py - reach}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rotation);
        host.set(token_sprite_rotation, c.rotation);
        host.set(token_sprite_x, c.x);
        host.set(token_sprite_y, c.y);
        scene_now();
        const DrawOp op = op_at(sprite_position);
        EXPECT_EQ(op.bitmap, bitmap_texture);
        EXPECT_EQ(op.window, bitmap_mask);
        // The texture's middle is half its size, with no half pixel added, because it is measured
        // from the edge and not from a pixel's centre.
        expect_near(map(op, {texture_size.width / 2.0, texture_size.height / 2.0}), {px, py});
        expect_near(map(op, mark), c.mark);
        // Scaling both axes alike multiplies area by the scale squared; the positive sign also
        // excludes a mirrored texture.
        EXPECT_NEAR(op.matrix[0] * op.matrix[3] - op.matrix[1] * op.matrix[2],
                    double(sprite_texture_scale) * sprite_texture_scale, 1e-12);
        const double box[4] = {double(sprite_position.x), double(sprite_position.y), double(mask_size.width),
                               double(mask_size.height)};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(op.box[i], box[i]) << "box entry " << i;
    }
}

// A texture scaled to nothing has no placement to draw, and is no problem.
TEST_F(SceneTest, SpriteScaledToNothingGivesNoOp) {
    Sprite* sprite = nullptr;
    // The cast relies on the header standing at the start of the element's own struct, and the
    // type check is what makes it valid.
    for (ElementHeader* e : elements_of(m))
        if (e->type == ElementType::sprite) sprite = reinterpret_cast<Sprite*>(e);
    ASSERT_NE(sprite, nullptr);
    // The scales are written straight into the module's element, so the authored ones are kept and
    // put back at the end.
    const f32 authored[2] = {sprite->texture_scale[0], sprite->texture_scale[1]};
    // Zero on one axis is enough to flatten the texture, and NaN or infinity gives no usable
    // matrix either.
    const f32 scales[][2] = {{0.0f, 0.0f}, {1.5f, 0.0f}, {0.0f, 1.5f}, {NAN, 1.5f}, {INFINITY, 1.5f}};
    for (const auto& scale : scales) {
        SCOPED_TRACE(std::to_string(scale[0]) + " by " + std::to_string(scale[1]));
        sprite->texture_scale[0] = scale[0];
        sprite->texture_scale[1] = scale[1];
        scene_now();
        // That this counts as no problem is checked within scene_now, which expects an empty
        // problem list each time.
        EXPECT_TRUE(ops_of(bitmap_texture).empty());
    }
    sprite->texture_scale[0] = authored[0];
    sprite->texture_scale[1] = authored[1];
    scene_now();
    // The op comes back with the authored scale, so its absence above was due to the scales alone.
    EXPECT_EQ(ops_of(bitmap_texture).size(), 1u);
}

// ---- Strings -------------------------------------------------------------------------

TEST_F(SceneTest, StringsCarryTheirTextCutToTheirCountTheirBoxColoursAndFont) {
    const struct {
        Point position;
        const char* text;
    } cases[] = {
        {string_cut_position, "1234"},  // five characters left in a buffer of four
        {string_four_position, "1234"},
        {string_five_position, "12345"},
    };
    const Scene& s = scene_now();
    // Equal requests are merged, and an op's `font` is its index in this list, hence 0 for all
    // three strings.
    ASSERT_EQ(s.fonts.size(), 1u) << "one request for three strings";
    EXPECT_EQ(s.fonts[0], (bench::FontRequest{"Arial", true}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const DrawOp op = op_at(c.position);
        ASSERT_EQ(op.kind, DrawKind::text);
        EXPECT_EQ(text_of(s, op), c.text);
        // The stored length leaves out a terminating null, which is there all the same, so the
        // text can also be read as a C string from its offset.
        EXPECT_EQ(s.text[op.text_offset + op.text_length], '\0');
        EXPECT_EQ(op.font, 0u);
        EXPECT_EQ(op.ink, 0xE3E3E3u);
        EXPECT_EQ(op.background, 0x102040u);  // from 0x00BBGGRR 0x402010
        const double box[4] = {double(c.position.x), double(c.position.y), double(string_box.width),
                               double(string_box.height)};
        for (int i = 0; i < 4; ++i) EXPECT_EQ(op.box[i], box[i]) << "box entry " << i;
    }
}

TEST(FontRequest, BoldByNameOrByWeight) {
    // Weight counts as bold from 700, not at 699. A trailing " Bold" is taken off the name and
    // sets the flag, but only at the very end and only after a name: " Bold" alone and "Arial
    // Boldface" stay whole.
    const struct {
        const char* name;
        u32 weight;
        bench::FontRequest request;
    } cases[] = {
        {"Arial", 400, {"Arial", false}},      {"Arial Bold", 400, {"Arial", true}},
        {"Arial", 700, {"Arial", true}},       {"Arial Bold", 700, {"Arial", true}},
        {"Arial", 699, {"Arial", false}},      {" Bold", 400, {" Bold", false}},
        {"Arial Boldface", 400, {"Arial Boldface", false}},
    };
    for (const auto& c : cases) EXPECT_EQ(bench::font_request(c.name, c.weight), c.request) << c.name << " " << c.weight;
}

// ---- Night ----------------------------------------------------------------------------

TEST_F(SceneTest, NightDimsAllButBrightArtwork) {
    const std::size_t day = scene_now().ops.size();
    // Refers to the fixture's one scene, so it shows the night only until the next scene_now,
    // further down, rebuilds it by day.
    const Scene& night = scene_now(true);
    ASSERT_EQ(night.ops.size(), day) << "the same elements";
    EXPECT_TRUE(op_at({0, 0}).flags & dimmed) << "the background";
    EXPECT_TRUE(op_at(lamp_normal_position).flags & dimmed) << "flags 3";
    EXPECT_FALSE(op_at(lamp_bright_position).flags & dimmed) << "flags 7";
    EXPECT_TRUE(op_at(sprite_position).flags & dimmed) << "the sprite, and so its mask";
    EXPECT_EQ(op_at(string_four_position).ink, 0xE3E3E3u) << "a bright string";
    for (const DrawOp& op : night.ops) {
        if (op.kind == DrawKind::text) {
            // A dimmed flag here would tell a back end to darken colours that are already dark.
            EXPECT_FALSE(op.flags & dimmed) << "text ops carry their colours dimmed";
        }
    }
    scene_now();
    for (const DrawOp& op : scene.ops) {
        EXPECT_FALSE(op.flags & dimmed) << "by day";
    }
}

// Every string of ours is bright artwork; one that is not comes dimmed.
TEST_F(SceneTest, StringThatIsNotBrightTakesDimmedColoursAtNight) {
    StringElement* four = nullptr;
    // Strings are told apart by x alone, so this one must not share its x with another string.
    for (ElementHeader* e : elements_of(m))
        if (e->type == ElementType::string && e->position.x == string_four_position.x)
            four = reinterpret_cast<StringElement*>(e);
    ASSERT_NE(four, nullptr);
    four->header.image_flags &= ~flag_bright;
    // The comma builds the scene first and then copies the op out of it, so the night's op
    // survives the building of the day's scene on the next line.
    const DrawOp night = (scene_now(true), op_at(string_four_position));
    const DrawOp day = (scene_now(), op_at(string_four_position));
    four->header.image_flags |= flag_bright;
    EXPECT_EQ(night.ink, bench::rgb_word(bench::dimmed({0xE3, 0xE3, 0xE3})));
    EXPECT_EQ(night.background, bench::rgb_word(bench::dimmed({0x10, 0x20, 0x40})));
    // Compared whole, not masked, so the dimmed flag would show up here.
    EXPECT_EQ(night.flags, bench::draw_bold) << "colours dimmed, not the op";
    EXPECT_EQ(day.ink, 0xE3E3E3u);
    EXPECT_EQ(day.background, 0x102040u);
}

TEST(NightAmbient, DimsEachChannelByItsFactorRoundingToTheNearest) {
    // White shows the three factors, with blue dimmed least. The small values show the rounding: a
    // blue of 2 comes to about 0.64 and gives 1, a red of 2 to about 0.44 and gives 0; cutting off
    // would make both 0.
    const struct {
        art::Rgb day, night;
    } cases[] = {
        {{255, 255, 255}, {56, 61, 82}},
        {{0, 0, 0}, {0, 0, 0}},
        {bench::behind_the_gauge, {20, 23, 32}},
        {{2, 2, 2}, {0, 0, 1}},
        {{25, 25, 25}, {6, 6, 8}},
    };
    for (const auto& c : cases) {
        const art::Rgb got = bench::dimmed(c.day);
        EXPECT_EQ(got, c.night) << int(c.day.r) << " " << int(c.day.g) << " " << int(c.day.b) << " gave "
                                << int(got.r) << " " << int(got.g) << " " << int(got.b);
    }
    // A colour word keeps red in its lowest byte and blue in its third, while rgb_word puts red
    // highest, so the two orders are each other's reverse.
    EXPECT_EQ(bench::from_colour_word(0x00402010), (art::Rgb{0x10, 0x20, 0x40}));
    EXPECT_EQ(bench::rgb_word({0x10, 0x20, 0x40}), 0x102040u);
}

// ---- Missing bitmaps -----------------------------------------------------------------

// The fixture's bitmaps but for its needle's and its strips' window: every
// element that needs one gives no op, and each id is reported once, in
// every scene afresh. Natively only: the Windows build reads the module's
// resources, which carry every bitmap.
TEST(SceneProblems, AMissingBitmapIsReportedOnceAndItsElementsGiveNoOp) {
    {
        // A bench of its own, closed before the real work. The skip leaves the test here, before
        // any directory exists that would need removing.
        Bench probe{{"zanth_fixture_all_types"}};
        if (probe[0].library->has_resources()) GTEST_SKIP() << "the Windows build reads the module's resources";
    }
    // The process id keeps test runs at the same time out of each other's directories.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("zanth_scene_problems_" + std::to_string(getpid()));
    // The host looks for a gauge's bitmaps in a folder of the gauge's name under the root, so the
    // copy needs the same layout.
    const std::filesystem::path dir = root / "zanth_fixture_all_types";
    std::filesystem::create_directories(dir);
    {
        Bench source{{"zanth_fixture_all_types"}};
        for (const auto& file : std::filesystem::directory_iterator(source[0].bitmap_dir))
            if (file.path().filename() != art::bitmap_file_name(bitmap_needle) &&
                file.path().filename() != art::bitmap_file_name(bitmap_window))
                std::filesystem::copy_file(file.path(), dir / file.path().filename(),
                                           std::filesystem::copy_options::overwrite_existing);
    }
    bench::HostOptions options;
    options.bitmap_root = root.string();
    {
        // Built by hand and not through SceneTest, whose scene_now would fail on the very problems
        // expected here.
        Bench bench{{"zanth_fixture_all_types"}, options};
        bench.host.start();
        bench.host.frame();
        Scene scene;
        // Both rounds draw into the same scene object without a frame between them, so a list that
        // was not emptied first would hold four entries the second time.
        for (int render = 0; render < 2; ++render) {
            SCOPED_TRACE(render);
            bench::scene_of(bench.host, bench[0], false, scene);
            EXPECT_EQ(scene.problems, (std::vector<std::string>{"zanth_fixture_all_types: no bitmap 1100",
                                                                "zanth_fixture_all_types: no bitmap 1203"}));
            // The strip's own bitmap was copied and is there; it is the missing window that keeps
            // its ops out.
            for (const DrawOp& op : scene.ops) {
                EXPECT_NE(op.bitmap, bitmap_needle);
                EXPECT_NE(op.bitmap, bitmap_strip);
            }
            EXPECT_EQ(scene.ops.front().bitmap, bitmap_background);
            EXPECT_EQ(scene.ops.size(), 21u - 4 - 2) << "four needles and two moving images fewer";
        }
    }
    // The checks above are EXPECTs, which let the test run on, so the directory is removed after a
    // failed one too.
    std::filesystem::remove_all(root);
}

}  // namespace
