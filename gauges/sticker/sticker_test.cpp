// The placard sticker, driven through the bench as the simulator drives it.
#include <algorithm>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

// The one event a click sends, with parameter 0; the tests look for it both among the module's
// service calls and in the host's record of key events.
constexpr u32 click_event = 0x10000;

// GoogleTest builds this fixture anew for each test, so clicks made in one test don't carry over
// to the next. The references point into bench, which therefore has to be declared before them.
struct Sticker : ::testing::Test {
    Bench bench{{"zanth_sticker"}};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override { host.start(); }

    // Positions follow the element table: 0 is the background, 1 decal A, 2 decal B.
    ElementHeader* decal_a() { return elements_of(m).at(1); }
    ElementHeader* decal_b() { return elements_of(m).at(2); }
    // Decal A first, then decal B. This reads the icons' hidden bits, which change at an update,
    // so a test runs a frame after a click before it looks here.
    std::pair<bool, bool> shown() { return {!is_hidden(*decal_a()), !is_hidden(*decal_b())}; }
};

TEST_F(Sticker, RecordsAreTheOnesThePlacardDescribes) {
    EXPECT_EQ(m.linkage->module_id, 0x13u);
    EXPECT_EQ(m.linkage->gauges[1], nullptr);
    EXPECT_EQ(m.gauge->version, 610u);
    EXPECT_STREQ(m.gauge->name, "zanth_sticker");
    EXPECT_EQ(m.gauge->size_value, 40u);

    auto elements = elements_of(m);
    // Fatal on purpose: the loop below indexes elements up to 2.
    ASSERT_EQ(elements.size(), 3u);
    struct Row {
        ElementType type;
        s32 bitmap;
        u32 flags;
    } rows[] = {
        {ElementType::static_image, 0x1000, 0x1},
        {ElementType::icon, 0x1100, 0x3},
        {ElementType::icon, 0x1103, 0x3},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ElementHeader* e = elements[i];
        EXPECT_EQ(e->type, rows[i].type);
        EXPECT_EQ(e->bitmap_id, rows[i].bitmap);
        // The hidden bit changes with the click state, so it is masked out and only the fixed
        // flags are compared.
        EXPECT_EQ(e->image_flags & ~hidden_bit, rows[i].flags);
        EXPECT_EQ(e->position.x, 0);
        EXPECT_EQ(e->position.y, 0);
        EXPECT_EQ(e->owner, m.gauge);
        EXPECT_EQ(e->failures, nullptr);
    }
    for (ElementHeader* e : {decal_a(), decal_b()}) {
        auto* icon = reinterpret_cast<Icon*>(e);
        EXPECT_EQ(icon->image_count, 1u);
        // With one image, no token and no callback, nothing selects a picture: a decal changes
        // only by being hidden or shown.
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback, nullptr);
        EXPECT_EQ(e->children, nullptr);
    }
}

TEST_F(Sticker, EmptyBeforeAnyClick) {
    host.frame();
    EXPECT_EQ(shown(), std::make_pair(false, false));
    EXPECT_FALSE(is_hidden(*m.root()));
}

TEST_F(Sticker, ClicksCycleEmptyDecalADecalBEmpty) {
    // Three states make the cycle; the fourth click is there to prove that it wraps from empty
    // back to decal A.
    const std::pair<bool, bool> after_click[] = {{true, false}, {false, true}, {false, false}, {true, false}};
    host.frame();
    for (const auto& expected : after_click) {
        host.clear_key_events();
        // The call log keeps growing, so the position before the click separates this click's
        // calls from those of earlier frames.
        std::size_t from = m.calls.size();
        bench::ClickResult r = host.click(m, 50, 30);
        EXPECT_TRUE(r.called_function);
        EXPECT_EQ(r.function_result, 0u);
        EXPECT_EQ(calls_since(m, from), std::vector<ServiceCall>{send_key_event(click_event, 0)});
        EXPECT_EQ(host.key_events(), (std::vector<bench::KeyEvent>{{click_event, 0, "zanth_sticker", false}}));
        host.frame();
        EXPECT_EQ(shown(), expected);
    }
}

// The click sends its event before it advances the state: an update run
// while the event is being sent still shows the look before the click.
TEST_F(Sticker, ClickSendsItsEventBeforeAdvancing) {
    host.frame();
    std::vector<std::pair<bool, bool>> seen_during_event;
    // The answer runs inside the click, at the moment the event is sent. Its update copies the
    // state of that moment to the icons, which makes the order of sending and advancing visible.
    host.answer(click_event, [&](Host& h, u32) {
        h.update(m);
        seen_during_event.push_back(shown());
    });
    host.click(m, 50, 30);
    host.click(m, 50, 30);
    // Had the state advanced first, the two entries would be decal A and then decal B.
    const std::vector<std::pair<bool, bool>> before_each_click = {{false, false}, {true, false}};
    EXPECT_EQ(seen_during_event, before_each_click);
}

// The box starts at 1, 1 and is 97 by 56, so it takes x from 1 to 97 and y from 1 to 56. The last
// two cases cross one edge at a time: x = 98 = 1 + 97, then y = 57 = 1 + 56.
TEST_F(Sticker, ClickBoxEdges) {
    struct Case {
        int x, y;
        bool taken;
    } cases[] = {
        {0, 0, false}, {98, 57, false}, {1, 1, true}, {97, 56, true}, {98, 30, false}, {50, 57, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        host.clear_key_events();
        bench::ClickResult r = host.click(m, c.x, c.y);
        // A negative record means that no mouse area took the click.
        EXPECT_EQ(r.record >= 0, c.taken);
        EXPECT_EQ(host.key_events().size(), c.taken ? 1u : 0u);
        // Undo a taken click so that each case starts empty.
        if (c.taken) {
            // One taken click plus these two makes three, a full cycle back to empty. Their events
            // are cleared at the start of the next case.
            host.click(m, 50, 30);
            host.click(m, 50, 30);
        }
        host.frame();
        EXPECT_EQ(shown(), std::make_pair(false, false));
    }
}

TEST_F(Sticker, TwoClicksBetweenUpdatesShowDecalB) {
    host.frame();
    // The state moves once per click, not once per update: empty to A to B, with A never
    // displayed.
    host.click(m, 10, 10);
    host.click(m, 10, 10);
    EXPECT_EQ(shown(), std::make_pair(false, false)) << "icons follow the state only at the next update";
    host.frame();
    EXPECT_EQ(shown(), std::make_pair(false, true));
}

TEST_F(Sticker, StateSurvivesKillAndInstall) {
    // No frame runs before the kill, so decal A can appear afterwards only if the state itself
    // outlives kill, install and initialize.
    host.click(m, 10, 10);
    host.kill(m);
    host.install(m);
    host.initialize(m);
    host.frame();
    EXPECT_EQ(shown(), std::make_pair(true, false));
}

TEST_F(Sticker, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m.root();
    // The header holds the address of the root pointer, not the root itself, hence the extra
    // dereference.
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));
    // Whole lists are compared here and below, so an extra, missing or reordered call fails.
    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.initialize(m); }), std::vector<ServiceCall>{initialize_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), std::vector<ServiceCall>{update_elements(root)});
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 7); }), std::vector<ServiceCall>{generate_elements(root, 7)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill unregisters the list under the same gauge header it was installed with.
    std::vector<ServiceCall> kill_expected = {unregister_mouse(m), kill_elements(root)};
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), kill_expected);

    std::size_t from = m.calls.size();
    host.install(m);
    // Built after the install, so that the handle and mouse values are those of the new
    // installation. The order mirrors kill: elements first, then the mouse list, which kill
    // removes first.
    std::vector<ServiceCall> install_expected = {install_elements(root, m.resource_handle), install_mouse(m),
                                                 register_mouse(m)};
    EXPECT_EQ(calls_since(m, from), install_expected);
    EXPECT_EQ(mouse_list(host, m), host.mouse(m)->list);
}

TEST_F(Sticker, MouseAreaIsTheBackgroundImageSize) {
    const bench::MouseRegistration* r = host.mouse(m);
    ASSERT_NE(r, nullptr);
    // The registration carries an untyped pointer to two s32 values, width then height. This is
    // the full image, larger than the 97 by 56 click box.
    auto* size = static_cast<const s32*>(r->size);
    EXPECT_EQ(size[0], 100);
    EXPECT_EQ(size[1], 59);
    // The message is evaluated only on failure, so front() is not called on an empty list.
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST(StickerBinary, ShippedModule) {
    check_shipped_module("zanth_sticker");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(StickerBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_sticker", {{0x1000, 100, 59, 8}, {0x1100, 104, 59, 8}, {0x1103, 113, 59, 8}});
}

TEST(StickerBinary, BackgroundIsBlackEverywhere) {
    Bench bench{{"zanth_sticker"}};
    const art::DecodedBitmap* background = bench[0].bitmap(0x1000);
    ASSERT_NE(background, nullptr);
    ASSERT_EQ(background->depth, 8);
    // Stops at the first wrong pixel instead of reporting each one. Index 0 everywhere, together
    // with a black entry 0, makes the image black.
    for (std::uint8_t index : background->indexed.indices) ASSERT_EQ(index, 0);
    EXPECT_EQ(background->indexed.palette.at(0), (art::Rgb{0, 0, 0}));
}

TEST(StickerBinary, DecalsUseBlackOnlyWhereTransparent) {
    // Decals are drawn with flags 3: exact black is transparent, so it must be
    // the surround only, and never appear in another palette entry.
    Bench bench{{"zanth_sticker"}};
    for (u32 id : {0x1100u, 0x1103u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap* decal = bench[0].bitmap(id);
        ASSERT_NE(decal, nullptr);
        const auto& palette = decal->indexed.palette;
        // Entry 0 is the transparent surround, so the check starts at 1. Entries that no pixel
        // uses are skipped and may be black.
        for (std::size_t i = 1; i < palette.size(); ++i) {
            if (std::count(decal->indexed.indices.begin(), decal->indexed.indices.end(), i) > 0) {
                EXPECT_NE(palette[i], (art::Rgb{0, 0, 0})) << "palette entry " << i;
            }
        }
        std::size_t lettering = std::count_if(decal->indexed.indices.begin(), decal->indexed.indices.end(),
                                              [](std::uint8_t index) { return index != 0; });
        // More than a tenth of the pixels must be drawn: for decal A, 104 x 59 = 6136, so at least
        // 614. This catches a blank bitmap, which would pass the palette check.
        EXPECT_GT(lettering, decal->indexed.indices.size() / 10) << "the decal shows something";
    }
}

// ---- What every gauge shares ------------------------------------------------------

TEST(StickerContracts, GaugeHeader) {
    Bench bench{{"zanth_sticker"}};
    expect_gauge_header(bench[0], {.name = "zanth_sticker", .size_value = 40, .background_flags = 0x1});
}

TEST(StickerContracts, MouseList) { expect_mouse_list("zanth_sticker", 0, {{.box = {1, 1, 97, 56}}}); }

}  // namespace
