// The standby compass, driven through the bench as the simulator drives it.
#include <algorithm>
#include <cmath>
#include <limits>

#include "contracts.h"
#include "support.h"

#if !defined(_WIN32)
#include "render/render.h"  // the renderer draws natively only
#endif

namespace {

using namespace test;

// These tests write ids, columns and sizes as literals rather than taking them from compass.h, so
// a changed constant there fails here instead of moving the expectation along with it.
constexpr u32 heading = 0x53;
constexpr int reference_column = 37;
// Strip width minus window width: 576 pixels for 360 degrees, so 1.6 pixels per degree.
constexpr int travel = 651 - 75;

// Fixture with the compass as the bench's only module. bench must stay declared first: m and host
// are references into it, and members are initialised in declaration order.
struct Compass : ::testing::Test {
    Bench bench{{"zanth_compass"}};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override { host.start(); }

    // Indices follow the element chain from the root: 0 is the background, 1 the normal card, 2
    // the lit card.
    MovingImage* card() { return element_at<MovingImage>(m, 1); }
    MovingImage* card_lit() { return element_at<MovingImage>(m, 2); }
    // Reads the registration afresh on each call, so it is valid only while "Light" is registered;
    // between kill and install there is no entry to dereference.
    u32& light() { return *static_cast<u32*>(host.named("Light")->storage); }
    // {normal card visible, lit card visible}, taken from the hidden bits that compass_update
    // sets.
    std::pair<bool, bool> shown() { return {!is_hidden(card()->header), !is_hidden(card_lit()->header)}; }
};

constexpr std::pair<bool, bool> normal_card{true, false};
constexpr std::pair<bool, bool> lit_card{false, true};

TEST_F(Compass, RecordsAreTheOnesTheCompassDescribes) {
    EXPECT_EQ(m.gauge->version, 610u);
    EXPECT_STREQ(m.gauge->name, "zanth_compass");
    EXPECT_EQ(m.gauge->size_value, 38u);

    auto elements = elements_of(m);
    ASSERT_EQ(elements.size(), 3u);
    struct Row {
        ElementType type;
        s32 bitmap;
        u32 flags;
        bool failures;
    } rows[] = {
        {ElementType::static_image, 0x1000, 0x1, false},
        {ElementType::moving_image, 0x2000, 0x3, true},
        {ElementType::moving_image, 0x2000, 0x7, true},
    };
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(elements[i]->type, rows[i].type);
        EXPECT_EQ(elements[i]->bitmap_id, rows[i].bitmap);
        // The hidden bit is masked out because it changes with the lighting; what remains is the
        // fixed flags, 0x3 for the normal card and 0x7 for its lit copy.
        EXPECT_EQ(elements[i]->image_flags & ~hidden_bit, rows[i].flags);
        EXPECT_EQ(elements[i]->position.x, 0);
        EXPECT_EQ(elements[i]->position.y, 0);
        EXPECT_EQ(elements[i]->owner, m.gauge);
        EXPECT_EQ(elements[i]->failures != nullptr, rows[i].failures);
    }
    // The lit card is the normal card's only child, the normal card the background's.
    ASSERT_NE(m.root()->children, nullptr);
    // A child list ends with a null entry, so a null second entry proves there is exactly one
    // child.
    EXPECT_EQ(m.root()->children[0], &card()->header);
    EXPECT_EQ(m.root()->children[1], nullptr);
    ASSERT_NE(card()->header.children, nullptr);
    EXPECT_EQ(card()->header.children[0], &card_lit()->header);
    EXPECT_EQ(card()->header.children[1], nullptr);
    EXPECT_EQ(card_lit()->header.children, nullptr);

    for (MovingImage* c : {card(), card_lit()}) {
        EXPECT_EQ(c->x.source.token, heading);
        EXPECT_EQ(c->x.range_start, 0.0);
        EXPECT_EQ(c->x.range_end, 360.0);
        EXPECT_EQ(c->y.source.token, 0u);
        EXPECT_EQ(c->y.range_start, 0.0);
        EXPECT_EQ(c->y.range_end, 0.0);
        EXPECT_NE(c->x.callback, nullptr);
        EXPECT_NE(c->y.callback, nullptr);
    }
    // The lit card has callbacks of its own.
    EXPECT_NE(card_lit()->x.callback, card()->x.callback);
    // card_y and card_lit_y have identical bodies, so this also requires the build to keep them at
    // separate addresses; a linker that folds identical functions would fail it.
    EXPECT_NE(card_lit()->y.callback, card()->y.callback);

    // F: {12, action 1}, then the terminator; shared by both cards.
    const FailureRecord* f = card()->header.failures;
    EXPECT_EQ(card_lit()->header.failures, f);
    EXPECT_EQ(f[0].key, 12u);
    EXPECT_EQ(f[0].action, 1u);
    EXPECT_EQ(f[1].key, 0u);
    EXPECT_EQ(f[1].action, 0u);
}

TEST_F(Compass, CardPositionByHeading) {
    const double inf = std::numeric_limits<double>::infinity();
    // Position is 360 minus the heading, or 0 when that leaves 0 to 360. Heading 359.5 gives 0.5;
    // -1e-9 gives just over 360 and 360.000001 just under 0, so both fall back to 0. NaN fails
    // both range comparisons and lands there too. Headings 0 and 360 are both north but sit at
    // opposite ends of the strip.
    struct Case {
        double heading;
        double position;
    } cases[] = {
        {0.0, 360.0},   {-0.0, 360.0},  {90.0, 270.0},  {180.0, 180.0},  {270.0, 90.0}, {359.5, 0.5},
        {360.0, 0.0},   {0.25, 359.75}, {-1.0, 0.0},    {361.0, 0.0},    {-1e-9, 0.0},  {360.000001, 0.0},
        {1e300, 0.0},   {-1e300, 0.0},  {inf, 0.0},     {-inf, 0.0},     {std::nan(""), 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        host.set(heading, c.heading);
        host.update(m);
        // The hidden card is checked as well: it has to track the heading while out of sight, so
        // that a lighting change shows the right position at once.
        for (MovingImage* image : {card(), card_lit()}) {
            EXPECT_EQ(host.state(&image->header)->x, c.position);
            // The state holds the callback's own result, 1.0, even though the y range is 0 to 0.
            EXPECT_EQ(host.state(&image->header)->y, 1.0);
        }
    }
}

TEST_F(Compass, LitCardFollowsItsOwnLightStorage) {
    // Only exactly 1 selects the lit card. The value 2 rules out a test for non-zero, and
    // 0xFFFFFFFF one for the lowest bit; the final 0 checks the way back from the other values.
    struct Case {
        u32 light;
        std::pair<bool, bool> shown;
    } cases[] = {{0, normal_card}, {1, lit_card}, {2, normal_card}, {0xFFFFFFFF, normal_card}, {0, normal_card}};
    // The choice between the cards is made in compass_update, so before the first frame neither
    // has been hidden.
    EXPECT_EQ(shown(), std::make_pair(true, true)) << "both start visible";
    EXPECT_EQ(light(), 0u) << "\"Light\" starts off";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        light() = c.light;
        host.frame();
        EXPECT_EQ(shown(), c.shown);
        // The background belongs to neither set, so no lighting value may hide it.
        EXPECT_FALSE(is_hidden(*m.root()));
    }
}

TEST_F(Compass, NeverWritesLight) {
    host.set(heading, 123.0);
    host.frames(3);
    // The middle of the 75 by 30 face; neither frames nor a click may change the variable, which
    // the compass only registers and reads.
    host.click(m, 37, 15);
    EXPECT_EQ(light(), 0u);
}

TEST_F(Compass, OwnsLightFromInstallToKillAndKeepsItsValue) {
    const bench::NamedVariable* named = host.named("Light");
    ASSERT_NE(named, nullptr);
    EXPECT_EQ(named->type, 0x13u);
    EXPECT_EQ(named->owner, "zanth_compass");
    void* storage = named->storage;

    // Set to 1, not 0, so that a surviving value can be told from storage that was reset to its
    // initial 0.
    light() = 1;
    host.kill(m);
    EXPECT_EQ(host.named("Light"), nullptr);
    host.install(m);
    host.initialize(m);
    ASSERT_NE(host.named("Light"), nullptr);
    // The storage is the module's own static variable, so registering it again must give the same
    // address.
    EXPECT_EQ(host.named("Light")->storage, storage);
    EXPECT_EQ(light(), 1u) << "the value survives kill and install";
    // The hidden bits change only during an update, so a frame has to run before the cards can be
    // compared.
    host.frame();
    EXPECT_EQ(shown(), lit_card);
}

TEST_F(Compass, MouseListGivesOnlyTheHelpText) {
    MouseRect* list = mouse_list(host, m);
    ASSERT_NE(list, nullptr);
    struct Row {
        MouseKind kind;
        u32 help;
    } rows[] = {{MouseKind::parent, 0xA50E}, {MouseKind::end_of_parent, 0}, {MouseKind::end_of_list, 0}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list[i].kind, rows[i].kind);
        EXPECT_EQ(list[i].help_id, rows[i].help);
        EXPECT_EQ(list[i].box.x, 0);
        EXPECT_EQ(list[i].box.y, 0);
        EXPECT_EQ(list[i].box.width, 0);
        EXPECT_EQ(list[i].box.height, 0);
        EXPECT_EQ(list[i].cursor, -1);
        EXPECT_EQ(list[i].flags, 0u);
        EXPECT_EQ(list[i].event_id, 0u);
        EXPECT_EQ(list[i].function, nullptr);
    }
    // The area is the face's size.
    auto* size = static_cast<const s32*>(host.mouse(m)->size);
    EXPECT_EQ(size[0], 75);
    EXPECT_EQ(size[1], 30);

    // A click anywhere does nothing.
    host.frame();
    // The first pixel, the middle and the last pixel of the face.
    for (auto [x, y] : {std::pair{0, 0}, {37, 15}, {74, 29}}) {
        // Remembers how many calls are already logged, so that only those made by this click are
        // compared.
        std::size_t from = m.calls.size();
        EXPECT_EQ(host.click(m, x, y).record, -1);
        EXPECT_TRUE(calls_since(m, from).empty());
    }
    EXPECT_TRUE(host.key_events().empty());
    // The streamed front() is evaluated only when the expectation fails, that is, when the list
    // has an entry.
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// Compares whole call lists, so an extra, missing or reordered host call fails. The lighting
// switch in compass_update works on the elements directly and must add no call of its own.
TEST_F(Compass, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m.root();
    // Fetched before the kill below, which removes the registration; the install expectation still
    // needs the address.
    void* storage = host.named("Light")->storage;
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.initialize(m); }), std::vector<ServiceCall>{initialize_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), std::vector<ServiceCall>{update_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 3); }), std::vector<ServiceCall>{generate_elements(root, 3)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill undoes install in reverse order: mouse list, named variable, elements.
    std::vector<ServiceCall> kill_expected = {unregister_mouse(m), unregister_named("Light"), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill_expected);

    std::size_t from = m.calls.size();
    // Runs on the module killed just above, so the log shows a complete install from the
    // unregistered state.
    host.install(m);
    std::vector<ServiceCall> install_expected = {install_elements(root, m.resource_handle),
                                                 register_named(storage, "Light"), install_mouse(m),
                                                 register_mouse(m)};
    EXPECT_EQ(calls_since(m, from), install_expected);
}

// ---- The shipped module and its artwork -------------------------------------

TEST(CompassBinary, ShippedModule) {
    check_shipped_module("zanth_compass");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(CompassBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_compass", {{0x1000, 75, 30, 8}, {0x2000, 651, 30, 8}, {0x2003, 75, 30, 8}});
}

// Accepts the card's red (222, 52, 40) and rejects its dark face and the white line. On a blend of
// red and face, red passes 120 at about half coverage, so faint glyph edges do not count as ink.
bool is_red(art::Rgb c) { return c.r > 120 && c.g < 110 && c.b < 110; }

// The ink of the red labels in the card's upper band, as [first, last]
// column runs of red pixels.
std::vector<std::pair<int, int>> label_ink(const art::Image& card) {
    std::vector<bool> inked(static_cast<std::size_t>(card.width), false);
    // Rows 0 to 18 hold the labels; the longest ticks start at row 20, 7 above the opening's
    // bottom at 27, and would otherwise join the runs.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < card.width; ++x)
            if (is_red(card.at(x, y))) inked[static_cast<std::size_t>(x)] = true;
    std::vector<std::pair<int, int>> runs;
    for (int x = 0; x < card.width; ++x) {
        if (!inked[static_cast<std::size_t>(x)]) continue;
        // Up to three blank columns are bridged, which keeps the two digits of "33" in one run;
        // neighbouring labels, 48 columns apart, stay separate.
        if (!runs.empty() && runs.back().second >= x - 4)
            runs.back().second = x;  // the glyphs of one label
        else
            runs.push_back({x, x});
    }
    return runs;
}

TEST(CompassArtwork, CardLabelsEvery48PixelsFromColumn39) {
    Bench bench{{"zanth_compass"}};
    const art::DecodedBitmap* card = bench[0].bitmap(0x2000);
    ASSERT_NE(card, nullptr);
    auto runs = label_ink(card->image);
    ASSERT_EQ(runs.size(), 13u) << "N 33 30 W 24 21 S 15 12 E 6 3 N";
    for (std::size_t k = 0; k < runs.size(); ++k) {
        SCOPED_TRACE(k);
        // A run covers the pixel edges from first to last + 1, so a single inked column 39 has its
        // centre at 39.5.
        const double centre = (runs[k].first + runs[k].second + 1) / 2.0;  // pixel edges
        EXPECT_NEAR(centre, 39.5 + 48.0 * static_cast<double>(k), 1.0);
    }
    // Both ends show the same N.
    EXPECT_EQ(runs.front().second - runs.front().first, runs.back().second - runs.back().first);
    // The card is opaque: exact black would let the face show through it.
    for (const art::Rgb& c : card->image.pixels) ASSERT_NE(c, (art::Rgb{0, 0, 0}));
}

TEST(CompassArtwork, CardUnderTheReferenceLineShowsTheCardinalLabel) {
    // The host's moving-image rule: the strip column under the window's
    // column c is c + (x - start) / (end - start) * travel.
    Bench bench{{"zanth_compass"}};
    Host& host = bench.host;
    Module& m = bench[0];
    host.start();
    const art::DecodedBitmap* card = m.bitmap(0x2000);
    ASSERT_NE(card, nullptr);
    auto runs = label_ink(card->image);
    ASSERT_EQ(runs.size(), 13u);
    struct Case {
        double heading;
        // Headings fall from left to right, so the index is 12 minus heading / 30: 90 gives 9, the
        // E.
        std::size_t label;  // index in N 33 30 W ... 3 N
    } cases[] = {{0, 12}, {90, 9}, {180, 6}, {270, 3}, {360, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        host.set(heading, c.heading);
        host.update(m);
        const double x = host.state(elements_of(m).at(1))->x;
        // Heading 90 gives position 270, which is 432 pixels of travel and strip column 469. The E
        // is centred on 471, so the check asks for the line to be within the ink, not at its
        // centre.
        const int under_line = reference_column + static_cast<int>(std::lround(x / 360.0 * travel));
        EXPECT_GE(under_line, runs[c.label].first);
        EXPECT_LE(under_line, runs[c.label].second);
    }
}

TEST(CompassArtwork, FaceAndWindowShareTheReferenceLine) {
    Bench bench{{"zanth_compass"}};
    const art::DecodedBitmap* face = bench[0].bitmap(0x1000);
    const art::DecodedBitmap* window = bench[0].bitmap(0x2003);
    ASSERT_NE(face, nullptr);
    ASSERT_NE(window, nullptr);
    const art::Rgb black{0, 0, 0};
    int opening = 0, same = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 75; ++x) {
            const art::Rgb f = face->image.at(x, y), w = window->image.at(x, y);
            // The face is opaque everywhere (black is transparent under its flags).
            EXPECT_NE(f, black) << x << "," << y;
            // The window is the face with its opening cut out: equal to it
            // outside, exact black inside, in between on the opening's edge.
            if (w == black) ++opening;
            // The face is never black, so no pixel counts in both opening and same, and their sum
            // can be compared with the 2250 pixels of the face.
            if (w == f) ++same;
            EXPECT_TRUE(w.r <= f.r && w.g <= f.g && w.b <= f.b) << x << "," << y;
        }
    // The opening is 69 by 24, or 1656 pixels; the rounded corners and the reference line take a
    // little of that, well short of the 1200 limit.
    EXPECT_GT(opening, 60 * 20) << "the card shows through most of the window";
    EXPECT_GE(opening + same, 75 * 30 - 120) << "only the opening's edge differs";
    // Rows 3 to 26 are the opening's full height.
    for (int y = 3; y < 27; ++y) {
        SCOPED_TRACE(y);
        for (const art::Image* image : {&face->image, &window->image}) {
            const art::Rgb line = image->at(reference_column, y);
            EXPECT_GT(line.r + line.g + line.b, 600) << "white reference line at column 37";
            // Both neighbours must differ from the line, which keeps it one pixel wide.
            EXPECT_NE(image->at(reference_column - 1, y), line);
            EXPECT_NE(image->at(reference_column + 1, y), line);
        }
    }
}

#if !defined(_WIN32)
TEST(CompassPicture, CardinalLabelUnderTheReferenceLine) {
    // In the bench's picture, the line at column 37 falls on the label's
    // ink at the cardinal headings, and on no label halfway between two.
    // The labels are centred on strip columns 39 + 48k while the line shows
    // strip column 37 + 1.6 x card position: the ink centre sits 2 pixels
    // right of the line.
    struct Case {
        // Heading 15 gives position 345 and strip column 589. The nearest labels are centred on
        // 567 and 615, 22 and 26 columns away, outside the 8 columns searched on each side.
        double heading;
        bool label_on_line;
    } cases[] = {{0, true}, {90, true}, {180, true}, {270, true}, {360, true}, {15, false}, {105, false}};
    Bench bench{{"zanth_compass"}};
    Host& host = bench.host;
    host.start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heading);
        host.set(heading, c.heading);
        host.frame();
        const art::Image picture = bench::render(host, bench[0]).image;
        // Start values for an empty search: last stays -1 when no red pixel is found, and the
        // assertion below relies on that.
        int first = picture.width, last = -1;
        // From the opening's top row to just above the ticks, which are red too.
        for (int y = 3; y < 19; ++y)
            for (int x = reference_column - 8; x <= reference_column + 8; ++x)
                if (is_red(picture.at(x, y))) {
                    first = std::min(first, x);
                    last = std::max(last, x);
                }
        ASSERT_EQ(last >= 0, c.label_on_line);
        if (!c.label_on_line) continue;
        // Column 37 itself is painted white by the reference line and never counts as red, so the
        // ink is tested at the column beside it.
        EXPECT_LE(first, reference_column + 1);
        EXPECT_GE(last, reference_column + 1);
        EXPECT_NEAR((first + last + 1) / 2.0, reference_column + 0.5 + 2.0, 1.0);
    }
}

TEST(CompassPicture, LitCardGlowsAtNight) {
    // Brightest red of the card under the night ambient, "Light" off and on.
    Bench bench{{"zanth_compass"}};
    Host& host = bench.host;
    host.start();
    auto brightest_red = [&](u32 light) {
        *static_cast<u32*>(host.named("Light")->storage) = light;
        // The frame must come between setting "Light" and rendering, because the update is what
        // switches the cards.
        host.frame();
        const art::Image picture = bench::render(host, bench[0], {.night = true}).image;
        int red = 0;
        // Red in excess of the stronger other channel: greys and the white line score about 0,
        // while the card's full red scores 222 - 52 = 170.
        for (const art::Rgb& p : picture.pixels) red = std::max(red, p.r - std::max(p.g, p.b));
        return red;
    };
    const int off = brightest_red(0), on = brightest_red(1);
    EXPECT_GT(on, 120) << "the lit card at full brightness";
    EXPECT_LT(off, on / 2) << "the normal card dimmed";
}
#endif

// ---- What every gauge shares ------------------------------------------------------

TEST(CompassContracts, GaugeHeader) {
    Bench bench{{"zanth_compass"}};
    expect_gauge_header(bench[0], {.name = "zanth_compass", .size_value = 38, .background_flags = 0x1});
}

TEST(CompassContracts, MouseListGivesOnlyTheHelpText) { expect_mouse_list("zanth_compass", 0xA50E, {}); }

// The owner of "Light" shows its lit card only for exactly 1.
TEST(CompassContracts, Lighting) {
    // The element numbers here count from 1, unlike element_at: 2 is the normal card and 3 the lit
    // one.
    expect_lighting({.module = "zanth_compass", .rule = LightRule::owner, .normal_set = {2}, .lit_set = {3}});
}

}  // namespace
