// The approach progress indicator, driven through the bench as the
// simulator drives it. The test plays the component that registers
// "FD.Mode.Select", or leaves it unregistered; one suite loads the flight
// director panel beside it instead.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
// The gauge compares with exact equality and strict bounds, and a NaN fails all of these: it is
// neither equal to 1 nor inside a window. It does differ from 0, so as the enable value it counts
// as on.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// Drawing order.
enum : std::size_t {
    // These are positions in the element chain, used as indices into elements_of and into the rows
    // of the record test. A record moved in the chain has to move here too, or the helpers below
    // read another light.
    background,
    blank_patch,
    left_amber_vl,
    left_amber_gs,
    right_amber_gs,
    right_amber_vl,
    right_green_vl,
    left_green_vl,
    right_green_gs,
    left_green_gs,
    hidden_switch_set,
    hidden_switch_clear,
    element_count,
};

// The simulator values the indicator reads, known by the letters A to H.
constexpr u32 token_a = 0x69, token_b = 0x70, token_c = 0x28, token_e = 0x31, token_d = 0x29, token_h = 0x3C;

constexpr u32 event_set = 0x100D8, event_clear = 0x10000;
// The area covers x 227 to 350 and y 28 to 166, so this point is well clear of its edges.
constexpr int switch_x = 300, switch_y = 100;  // inside the hidden switch's area

// The defaults select no mode, enable the greens and put both window values at the centre of their
// windows. A case therefore names just what differs: {.b = 1} alone lights all four lights on the
// right.
struct Values {
    double a = 0, b = 0, c = 0, d = 0, e = 1, h = 0;
};

// A column as a string, one character per light in the order amber V/L,
// amber G.S., green V/L, green G.S.: 'A' or 'G' shown, '-' hidden.
std::string column(Module& m, std::size_t amber_vl, std::size_t amber_gs, std::size_t green_vl,
                   std::size_t green_gs) {
    const std::vector<ElementHeader*> e = elements_of(m);
    std::string s;
    // Each light is read on its own, because an amber light stays shown under its green one. V/L
    // mode inside the window gives "A-G-", not "--G-".
    for (auto [i, letter] : {std::pair{amber_vl, 'A'}, {amber_gs, 'A'}, {green_vl, 'G'}, {green_gs, 'G'}})
        s += is_hidden(*e.at(i)) ? '-' : letter;
    return s;
}
std::string left_column(Module& m) { return column(m, left_amber_vl, left_amber_gs, left_green_vl, left_green_gs); }
std::string right_column(Module& m) {
    // V/L comes before G.S. in the string, although the right column's amber G.S. stands before
    // its amber V/L in the chain. The indices are passed by name for that reason.
    return column(m, right_amber_vl, right_amber_gs, right_green_vl, right_green_gs);
}
bool patch_shown(Module& m) { return !is_hidden(*elements_of(m).at(blank_patch)); }

// The gauge holds a pointer to mode once the name is bound. Declaring mode before bench keeps it
// alive longer, since members are destroyed in reverse order.
struct Api : ::testing::Test {
    // 1 is OFF, which keeps the left column and the patch dark in tests that don't write a mode. A
    // later start() leaves the value as the test last set it.
    u32 mode = 1;
    std::unique_ptr<Bench> bench;

    // Loads the indicator afresh, its hidden switch clear; "FD.Mode.Select"
    // is registered by the test unless told not to.
    void start(bool registered = true) {
        // The old bench goes first. Assigning the new one directly would construct it while the
        // old one still lives.
        bench.reset();
        bench::HostOptions options;
        // Keeps the bench from registering the name itself, so that it leads to this fixture's
        // mode or to nothing at all.
        options.outside.fd_mode_select = false;
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_api"}, options);
        // Registered ahead of start, so that the name already exists when the gauge's initialize
        // binds it.
        if (registered) host().register_named("FD.Mode.Select", &mode);
        host().start();
    }
    void SetUp() override { start(); }
    // The message is evaluated just on failure, so front() is not called on an empty list.
    void TearDown() override { EXPECT_TRUE(host().problems().empty()) << host().problems().front(); }

    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    bool shown(std::size_t i) { return !is_hidden(*elements_of(m()).at(i)); }

    // Writes all six values and runs one frame, so nothing is left over from an earlier case and
    // the lights already reflect the new values on return. A test that needs another mode writes
    // it before the call, since the frame is what reads it.
    void fly(const Values& v) {
        host().set(token_a, v.a);
        host().set(token_b, v.b);
        host().set(token_c, v.c);
        host().set(token_d, v.d);
        host().set(token_e, v.e);
        host().set(token_h, v.h);
        host().frame();
    }
};

// ---- Records ------------------------------------------------------------------

TEST_F(Api, RecordsAreTheElementTable) {
    struct Row {
        const char* name;
        s32 bitmap;
        int x, y;
        u32 flags;
    } rows[] = {
        {"background", 0x1000, 0, 0, 0x1},
        {"blank patch", 0x1700, 35, 137, 0x6},
        {"left amber V/L", 0x1300, 35, 29, 0x6},
        {"left amber G.S.", 0x1500, 35, 56, 0x6},
        {"right amber G.S.", 0x1500, 97, 56, 0x6},
        {"right amber V/L", 0x1300, 97, 29, 0x6},
        {"right green V/L", 0x1400, 97, 29, 0x6},
        {"left green V/L", 0x1400, 35, 29, 0x6},
        {"right green G.S.", 0x1600, 97, 56, 0x6},
        {"left green G.S.", 0x1600, 35, 56, 0x6},
        {"hidden switch, set", 0x1100, 214, 38, 0x3},
        {"hidden switch, clear", 0x1200, 214, 38, 0x3},
    };
    // No frame has run yet. The flags are compared whole below, and the first update would add the
    // hidden bit to each dark light.
    const std::vector<ElementHeader*> chain = elements_of(m());
    // Stops the test on a wrong length, because the loop uses one index for both the chain and the
    // rows and a longer chain would read past the table.
    ASSERT_EQ(chain.size(), std::size(rows));
    for (std::size_t i = 0; i < chain.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        ElementHeader* e = chain[i];
        EXPECT_EQ(e->type, i == background ? ElementType::static_image : ElementType::icon);
        EXPECT_EQ(e->bitmap_id, row.bitmap);
        EXPECT_EQ(e->position.x, row.x);
        EXPECT_EQ(e->position.y, row.y);
        EXPECT_EQ(e->image_flags, row.flags) << "no hidden bit before the first update";
        EXPECT_EQ(e->failures, nullptr);
        EXPECT_EQ(e->owner, m().gauge);
        expect_chain_link(chain, i);
        // The background is a StaticImage, so the cast to Icon below must not reach it.
        if (i == background) continue;
        auto* icon = reinterpret_cast<Icon*>(e);
        // One image, no callback and no token mean that nothing but the hidden bit changes what a
        // light shows.
        EXPECT_EQ(icon->image_count, 1u);
        EXPECT_EQ(icon->callback, nullptr);
        EXPECT_EQ(icon->source.token, 0u);
    }
}

// ---- The right column: the simulator's flags ------------------------------------------

TEST_F(Api, RightColumn) {
    // The expected strings follow from half widths of 25 that exclude their bounds. With B = 1, C
    // = 30 and D = 0, V/L is outside and G.S. inside, so both ambers and the G.S. green show:
    // "AA-G". The mode stays at OFF throughout, which keeps the left column dark.
    struct Case {
        const char* what;
        Values v;
        const char* shows;
    } cases[] = {
        {"V/L mode, in the window", {.a = 1, .c = 0}, "A-G-"},
        {"V/L mode, just inside", {.a = 1, .c = 24.9}, "A-G-"},
        {"V/L mode, just inside below", {.a = 1, .c = -24.9}, "A-G-"},
        {"V/L mode, at the window's edge", {.a = 1, .c = 25}, "A---"},
        {"V/L mode, at the lower edge", {.a = 1, .c = -25}, "A---"},
        {"V/L mode, greens not enabled", {.a = 1, .c = 0, .e = 0}, "A---"},
        {"V/L mode, enable at -0", {.a = 1, .c = 0, .e = -0.0}, "A---"},
        {"V/L mode never shows a G.S. light", {.a = 1, .c = 0, .d = 0}, "A-G-"},
        {"A is tested first", {.a = 1, .b = 1, .c = 0, .d = 0}, "A-G-"},
        {"V/L and G.S. mode, both in", {.b = 1, .c = 0, .d = 0}, "AAGG"},
        {"V/L and G.S. mode, V/L out", {.b = 1, .c = 30, .d = 0}, "AA-G"},
        {"V/L and G.S. mode, G.S. at the edge", {.b = 1, .c = 0, .d = 25}, "AAG-"},
        {"V/L and G.S. mode, G.S. just inside", {.b = 1, .c = 0, .d = 24.99}, "AAGG"},
        {"V/L and G.S. mode, G.S. at the lower edge", {.b = 1, .c = 0, .d = -25}, "AAG-"},
        {"V/L and G.S. mode, greens not enabled", {.b = 1, .e = 0}, "AA--"},
        {"H = 1 turns V/L mode off", {.a = 1, .h = 1}, "----"},
        {"H = 1 turns V/L and G.S. mode off", {.b = 1, .h = 1}, "----"},
        {"H just below 1 does not", {.a = 1, .h = 0.999}, "A-G-"},
        {"no mode", {}, "----"},
        // Exact comparisons: only 1 selects a mode.
        {"A just below 1", {.a = 0.999}, "----"},
        {"A = 2", {.a = 2}, "----"},
        {"A = 1e300", {.a = 1e300}, "----"},
        {"A not a number, B = 1", {.a = nan, .b = 1}, "AAGG"},
        {"H not a number is not 1", {.a = 1, .h = nan}, "A-G-"},
        {"H = +inf is not 1", {.b = 1, .h = inf}, "AAGG"},
        // A window value that is not a number, or infinite, lies outside.
        {"C not a number", {.a = 1, .c = nan}, "A---"},
        {"C = +inf", {.a = 1, .c = inf}, "A---"},
        {"D = -inf", {.b = 1, .d = -inf}, "AAG-"},
        {"D = 1e300", {.b = 1, .d = 1e300}, "AAG-"},
        // E only has to be non-zero, and a NaN is not zero.
        {"E not a number counts as non-zero", {.a = 1, .c = 0, .e = nan}, "A-G-"},
        {"E = -inf counts as non-zero", {.a = 1, .c = 0, .e = -inf}, "A-G-"},
    };
    // All cases run on one bench in turn, so a light that failed to go out again after an earlier
    // case would show up here as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fly(c.v);
        EXPECT_EQ(right_column(m()), c.shows);
        EXPECT_EQ(left_column(m()), "----") << "mode OFF on the left";
    }
}

// ---- The left column: the flight director's mode -----------------------------------------

TEST_F(Api, LeftColumnAndPatch) {
    // D = 29 separates the two G.S. windows: outside 25 in AUTO APP, inside 30 in MAN GS. Mode 6
    // is the first value past the six table entries, and the top of u32 checks that a huge mode is
    // also caught by the bound before it is used as an index.
    struct Case {
        const char* what;
        u32 mode;
        Values v;
        const char* shows;
        bool patch;
    } cases[] = {
        {"GA", 0, {}, "----", true},
        {"GA with H = 1", 0, {.h = 1}, "----", true},
        {"GA with every window in", 0, {.c = 0, .d = 0}, "----", true},
        {"OFF", 1, {}, "----", false},
        {"HDG", 2, {}, "----", false},
        {"VOR LOC, in the window", 3, {.c = 24.9}, "A-G-", false},
        {"VOR LOC, at the edge", 3, {.c = 25}, "A---", false},
        {"VOR LOC, at the lower edge", 3, {.c = -25}, "A---", false},
        {"VOR LOC, greens not enabled", 3, {.c = 0, .e = 0}, "A---", false},
        {"VOR LOC never shows a G.S. light", 3, {.c = 0, .d = 0}, "A-G-", false},
        {"AUTO APP, both in", 4, {.c = 0, .d = 24.9}, "AAGG", false},
        {"AUTO APP, D = 29 is outside", 4, {.c = 0, .d = 29}, "AAG-", false},
        {"AUTO APP, V/L out", 4, {.c = -40, .d = 0}, "AA-G", false},
        {"MAN GS, D = 29 in the wide window", 5, {.d = 29}, "-A-G", false},
        {"MAN GS, D = -29.99", 5, {.d = -29.99}, "-A-G", false},
        {"MAN GS, D = 30 at its edge", 5, {.d = 30}, "-A--", false},
        {"MAN GS, D = -30 at its lower edge", 5, {.d = -30}, "-A--", false},
        {"MAN GS, greens not enabled", 5, {.d = 0, .e = 0}, "-A--", false},
        {"MAN GS, D not a number", 5, {.d = nan}, "-A--", false},
        {"MAN GS never shows a V/L light", 5, {.c = 0, .d = 0}, "-A-G", false},
        {"VOR LOC with H = 1", 3, {.c = 0, .h = 1}, "----", false},
        {"AUTO APP with H = 1", 4, {.c = 0, .d = 0, .h = 1}, "----", false},
        {"MAN GS with H = 1", 5, {.d = 0, .h = 1}, "----", false},
        {"mode 6", 6, {.c = 0, .d = 0}, "----", false},
        {"mode at the top of u32", 0xFFFFFFFFu, {.c = 0, .d = 0}, "----", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Written before fly, whose frame reads it.
        mode = c.mode;
        fly(c.v);
        EXPECT_EQ(left_column(m()), c.shows);
        // The patch depends on the mode alone. H = 1 darkens the lights but leaves the patch shown
        // in GA.
        EXPECT_EQ(patch_shown(m()), c.patch);
        EXPECT_EQ(right_column(m()), "----") << "no flag on the right";
    }
}

TEST_F(Api, ColumnsAreIndependent) {
    mode = 4;
    fly({.a = 1, .c = 0, .d = 0});
    EXPECT_EQ(left_column(m()), "AAGG");
    EXPECT_EQ(right_column(m()), "A-G-");
    mode = 5;
    // D = 28 lies between the half widths 25 and 30, so the same value lights the G.S. green on
    // the left and leaves it dark on the right.
    fly({.b = 1, .c = 0, .d = 28});
    EXPECT_EQ(left_column(m()), "-A-G");
    EXPECT_EQ(right_column(m()), "AAG-") << "the wide window is the left column's in MAN GS only";
}

// A mode written between updates shows at the next update, and not before.
TEST_F(Api, ModeIsReadAfreshOnEveryUpdate) {
    // Settles the lights at OFF with both windows open, so that from here on the mode is the one
    // thing that changes them.
    fly({.c = 0, .d = 0});
    // Indexed by mode, from GA at 0 to MAN GS at 5.
    const char* shows[] = {"----", "----", "----", "A-G-", "AAGG", "-A-G"};
    // The order makes the left column look different after every step: from dark to "A-G-", dark,
    // "AAGG", dark and "-A-G". A mode read too early or not at all would therefore be noticed each
    // time.
    for (u32 next : {3u, 0u, 4u, 1u, 5u}) {
        SCOPED_TRACE(next);
        const std::string before = left_column(m());
        mode = next;
        EXPECT_EQ(left_column(m()), before);
        host().frame();
        EXPECT_EQ(left_column(m()), shows[next]);
        EXPECT_EQ(patch_shown(m()), next == 0);
    }
}

TEST_F(Api, WithoutTheModeTheLeftColumnAndPatchStayDark) {
    // Replaces the bench that SetUp started, this time with the name unregistered.
    start(false);
    for (Values v : {Values{.a = 1, .c = 0}, Values{.b = 1, .c = 0, .d = 0}, Values{}}) {
        fly(v);
        EXPECT_EQ(left_column(m()), "----");
        // Tells a missing mode from mode 0. If the null pointer were taken for 0, that would be GA
        // and the patch would appear.
        EXPECT_FALSE(patch_shown(m()));
    }
    fly({.a = 1, .c = 0});
    EXPECT_EQ(right_column(m()), "A-G-") << "the right column works as usual";
}

// ---- The hidden switch ----------------------------------------------------------------

TEST_F(Api, HiddenSwitchSendsItsEventOnEveryUpdate) {
    using Events = std::vector<bench::KeyEvent>;
    const Events clear3 = {{event_clear, 0, "zanth_api"}, {event_clear, 0, "zanth_api"}, {event_clear, 0, "zanth_api"}};
    const Events set2 = {{event_set, 0, "zanth_api"}, {event_set, 0, "zanth_api"}};

    // From the first update on, before any click.
    host().frames(3);
    EXPECT_EQ(host().key_events(), clear3);
    EXPECT_TRUE(shown(hidden_switch_clear));
    EXPECT_FALSE(shown(hidden_switch_set));

    // One click for each step, taking the switch from clear to set, back to clear and to set
    // again. The two updates that follow each click show that the event repeats while the state
    // stands still.
    for (const auto& [after, set] : {std::pair{set2, true}, {Events{{event_clear, 0, "zanth_api"}, {event_clear, 0, "zanth_api"}}, false},
                                     {set2, true}}) {
        SCOPED_TRACE(set ? "set" : "clear");
        host().clear_key_events();
        bench::ClickResult r;
        // calls_of collects the host calls made while the click is handled. The click just flips
        // the state, and the event waits for the next update.
        EXPECT_TRUE(calls_of(m(), [&] { r = host().click(m(), switch_x, switch_y); }).empty())
            << "the click sends nothing itself";
        EXPECT_EQ(r.function_result, 0u);
        EXPECT_TRUE(host().key_events().empty());
        host().frames(2);
        EXPECT_EQ(host().key_events(), after);
        EXPECT_EQ(shown(hidden_switch_set), set);
        EXPECT_EQ(shown(hidden_switch_clear), !set);
    }
}

// A click toggles the state and queues nothing. It goes from 0 to 1 and back to 0, and the one
// update sees the final 0 and sends a single clear event.
TEST_F(Api, TwoClicksBetweenUpdatesLeaveTheSwitchClear) {
    host().frame();
    host().click(m(), switch_x, switch_y);
    host().click(m(), switch_x, switch_y);
    host().clear_key_events();
    host().frame();
    EXPECT_EQ(host().key_events(), (std::vector<bench::KeyEvent>{{event_clear, 0, "zanth_api"}}));
}

TEST_F(Api, HiddenSwitchAreaEdges) {
    // The box starts at 227, 28 and is 124 wide and 139 high, so its last column is 227 + 124 - 1
    // = 350 and its last row 28 + 139 - 1 = 166. The point 214, 38 is the corner of the switch's
    // images, which begin further left than the area that takes clicks.
    struct Case {
        int x, y;
        bool taken;
    } cases[] = {{227, 28, true},  {350, 166, true}, {226, 100, false}, {300, 27, false},
                 {300, 167, false}, {214, 38, false}, {100, 40, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        // Each case needs a switch that is clear. On a shared bench the second accepted click
        // would turn it back to clear and look like a miss.
        start();
        host().click(m(), c.x, c.y);
        host().clear_key_events();
        host().frame();
        EXPECT_EQ(host().key_events(), (std::vector<bench::KeyEvent>{{c.taken ? event_set : event_clear, 0, "zanth_api"}}));
    }
}

// The state is a plain variable of the module that neither kill nor install resets. No frame runs
// between the click and the kill, so the set event afterwards can come from nothing but the kept
// state.
TEST_F(Api, HiddenSwitchSurvivesKillAndInstall) {
    host().click(m(), switch_x, switch_y);
    host().kill(m());
    host().install(m());
    host().initialize(m());
    host().clear_key_events();
    mode = 3;
    fly({.c = 0});
    EXPECT_EQ(host().key_events(), (std::vector<bench::KeyEvent>{{event_set, 0, "zanth_api"}}));
    EXPECT_EQ(left_column(m()), "A-G-") << "the mode is bound again";
}

// ---- Routines -----------------------------------------------------------------------

TEST_F(Api, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m().root();
    EXPECT_EQ(root, *m().gauge->root);
    // The variables live inside the loaded module, so the test learns their addresses from the
    // first argument of the recorded calls.
    auto var = [](const ServiceCall& c) { return reinterpret_cast<const ModuleVar*>(c.args.at(0)); };

    // SetUp has already started the gauge, so it is killed first and then installed again under
    // observation. The mouse list has to go before the elements.
    const std::vector<ServiceCall> kill = {unregister_mouse(m()), kill_elements(root)};
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill);

    // A, B, C, E, D and H, in this order.
    const u32 tokens[] = {token_a, token_b, token_c, token_e, token_d, token_h};
    const std::vector<ServiceCall> install = calls_of(m(), [&] { host().install(m()); });
    // One call for the elements, six bindings and two for the mouse list. The test stops on
    // another count because the loop below indexes the calls.
    ASSERT_EQ(install.size(), 9u);
    std::vector<const ModuleVar*> vars;
    std::vector<ServiceCall> expected = {install_elements(root, m().resource_handle)};
    // The token shows which variable each call names, and the full comparison after the loop shows
    // that the call is a binding. The addresses are kept to check the refreshes later.
    for (std::size_t i = 0; i < 6; ++i) {
        vars.push_back(var(install[1 + i]));
        EXPECT_EQ(vars.back()->token, tokens[i]) << i;
        expected.push_back(bind_module_var(vars.back()));
    }
    expected.push_back(install_mouse(m()));
    expected.push_back(register_mouse(m()));
    EXPECT_EQ(install, expected);

    const std::vector<ServiceCall> initialize = calls_of(m(), [&] { host().initialize(m()); });
    ASSERT_EQ(initialize.size(), 2u);
    const ModuleVar* fd_mode = var(initialize[1]);
    EXPECT_EQ(initialize,
              (std::vector<ServiceCall>{initialize_elements(root), bind_named(fd_mode, "FD.Mode.Select")}));
    EXPECT_EQ(fd_mode->token, 0u);
    // The binding yields the address of the variable itself, which is why a mode written later is
    // seen at the next update without binding again.
    EXPECT_EQ(fd_mode->pointer, &mode);

    // The hidden switch's event, then the refreshes in the order of binding.
    expected = {update_elements(root), send_key_event(event_clear, 0)};
    for (const ModuleVar* v : vars) expected.push_back(refresh_module_var(v));
    // Eight calls in all: the elements, the event and six refreshes. Lighting the columns and the
    // patch makes no host call, and neither does reading the mode.
    EXPECT_EQ(calls_of(m(), [&] { host().update(m()); }), expected);

    // The gauge supplies no routine of its own for query, generate and draw, so each comes down to
    // a single call on the element list, with the argument 5 passed on unchanged.
    EXPECT_EQ(calls_of(m(), [&] { host().query(m()); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m(), [&] { host().generate(m(), 5); }), std::vector<ServiceCall>{generate_elements(root, 5)});
    EXPECT_EQ(calls_of(m(), [&] { host().draw(m()); }), std::vector<ServiceCall>{draw_elements(root)});
}

// The columns light from the values this update refreshed.
TEST_F(Api, ColumnsUseTheValuesOfThisUpdate) {
    host().set(token_a, 1);
    host().set(token_e, 1);
    // A single update has to be enough. If the columns were lit before the refresh, they would
    // still show the flags of the update before, here a dark column.
    host().update(m());
    EXPECT_EQ(right_column(m()), "A-G-");
    host().set(token_h, 1);
    host().update(m());
    EXPECT_EQ(right_column(m()), "----");
}

// ---- Beside the flight director panel ---------------------------------------------------

// The panel's selector writes "FD.Mode.Select"; the indicator's left column
// follows at its next update.
TEST(ApiWithFd, ModeSelectorDrivesTheLeftColumnAtTheNextUpdate) {
    Bench bench{{"zanth_fd", "zanth_api"}};
    Host& host = bench.host;
    Module& fd = bench[0];
    Module& api = bench[1];
    host.set(token_e, 1);
    host.start();
    // Needed before the first look: until an update has run no light carries the hidden bit, and
    // the column would read "AAGG".
    host.frame();
    EXPECT_EQ(left_column(api), "----") << "the bench's flight director starts at OFF";

    // Starting from OFF, the clicks lead through HDG, VOR LOC, AUTO APP and MAN GS, then back down
    // to GA. The fifth click and the last one push against the ends and change nothing, so the
    // selector stops there and does not wrap around.
    struct Step {
        int x;  // on the selector: left half turns back, right half on
        const char* shows;
        bool patch;
    } steps[] = {{170, "----", false}, {170, "A-G-", false}, {170, "AAGG", false}, {170, "-A-G", false},
                 {170, "-A-G", false}, {60, "AAGG", false},  {60, "A-G-", false},  {60, "----", false},
                 {60, "----", false},  {60, "----", true},   {60, "----", true}};
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(left_column(api)) + " then a click at x " + std::to_string(step.x));
        const std::string before = left_column(api);
        const bool patch_before = patch_shown(api);
        host.click(fd, step.x, 100);
        EXPECT_EQ(left_column(api), before) << "nothing changes before the next update";
        EXPECT_EQ(patch_shown(api), patch_before);
        host.frame();
        EXPECT_EQ(left_column(api), step.shows);
        EXPECT_EQ(patch_shown(api), step.patch);
    }
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// With nothing registering "FD.Mode.Select" the selector turns only its
// own copy, and the indicator's left column stays dark.
TEST(ApiWithFd, WithoutTheNamedModeTheSelectorMovesOnlyItself) {
    bench::HostOptions options;
    options.outside.fd_mode_select = false;
    Bench bench{{"zanth_fd", "zanth_api"}, options};
    Host& host = bench.host;
    host.set(token_e, 1);
    host.start();
    // Three clicks take the selector from OFF at 1 to AUTO APP at 4, a mode that would light the
    // left column if the indicator could see it.
    for (int i = 0; i < 3; ++i) host.click(bench[0], 170, 100);
    host.frame();
    // Proves that the clicks landed. Without this, a dark column could also mean that the selector
    // had not moved.
    EXPECT_EQ(host.state(elements_of(bench[0]).at(3))->value, 4.0) << "the selector at AUTO APP";
    EXPECT_EQ(left_column(bench[1]), "----");
    EXPECT_FALSE(patch_shown(bench[1]));
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(ApiBinary, ShippedModule) {
    check_shipped_module("zanth_api");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(ApiBinary, CarriesTheDescribedBitmaps) {
    expect_bitmaps("zanth_api", {{0x1000, 350, 167, 8}, {0x1100, 155, 151, 8}, {0x1200, 155, 151, 8}, {0x1300, 60, 25, 8}, {0x1400, 60, 25, 8}, {0x1500, 60, 25, 8}, {0x1600, 60, 25, 8}, {0x1700, 60, 25, 8}});
}

struct ApiArt : ::testing::Test {
    Bench bench{{"zanth_api"}};
    const art::DecodedBitmap& bitmap(u32 id) {
        const art::DecodedBitmap* b = bench[0].bitmap(id);
        // Throws because the function returns a reference, and a fatal test assertion can be used
        // only in functions that return void.
        if (b == nullptr) throw std::runtime_error("missing bitmap " + std::to_string(id));
        return *b;
    }
};

TEST_F(ApiArt, BlackImagesAreExactBlackInEveryPixel) {
    for (u32 id : {0x1000u, 0x1100u, 0x1200u, 0x1700u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap& b = bitmap(id);
        // The count of exact black pixels has to equal the total, so a single pixel of another
        // colour fails.
        EXPECT_EQ(std::count(b.image.pixels.begin(), b.image.pixels.end(), art::Rgb{0, 0, 0}),
                  static_cast<std::ptrdiff_t>(b.image.pixels.size()));
    }
}

// The lamps are drawn opaque: no exact black, the colour the light is
// named for, and a legend of its own.
TEST_F(ApiArt, LampsShowTheirColourAndLegend) {
    struct Lamp {
        u32 id;
        bool green;
    } lamps[] = {{0x1300, false}, {0x1400, true}, {0x1500, false}, {0x1600, true}};
    for (const Lamp& lamp : lamps) {
        SCOPED_TRACE(lamp.id);
        const art::DecodedBitmap& b = bitmap(lamp.id);
        EXPECT_EQ(std::count(b.image.pixels.begin(), b.image.pixels.end(), art::Rgb{0, 0, 0}), 0);
        int legend = 0;
        for (const art::Rgb& c : b.image.pixels) {
            // A pixel belongs to the legend when its brightest channel reaches 160. The mask below
            // uses the same limit.
            if (std::max({c.r, c.g, c.b}) < 160) continue;  // the glass and housing
            ++legend;
            if (lamp.green) {
                EXPECT_GT(c.g, c.r);
            } else {
                // Amber means red above green above blue. For a green lamp it is enough that green
                // exceeds red.
                EXPECT_GT(c.r, c.g);
                EXPECT_GT(c.g, c.b);
            }
        }
        // A lamp has 60 x 25 = 1500 pixels, so this asks for a little over 4 percent of them. It
        // also keeps the colour checks from passing on a lamp with no bright pixel at all.
        EXPECT_GT(legend, 60) << "a legend lit on the glass";
    }
    // The V/L and G.S. legends differ.
    auto legend_mask = [&](u32 id) {
        // Marks the bright pixels without regard to colour, so the comparisons below are about the
        // shape of the legends. Each sets two lamps of the same colour against each other.
        std::vector<bool> mask;
        for (const art::Rgb& c : bitmap(id).image.pixels) mask.push_back(std::max({c.r, c.g, c.b}) >= 160);
        return mask;
    };
    EXPECT_NE(legend_mask(0x1300), legend_mask(0x1500));
    EXPECT_NE(legend_mask(0x1400), legend_mask(0x1600));
}

// ---- What every gauge shares ------------------------------------------------------

TEST(ApiContracts, GaugeHeader) {
    Bench bench{{"zanth_api"}};
    expect_gauge_header(bench[0],
                        {.name = "zanth_approach_progress_ind", .size_value = 157, .background_flags = 0x1});
}

TEST(ApiContracts, MouseListIsTheHiddenSwitch) {
    expect_mouse_list("zanth_api", 0, {{.box = {227, 28, 124, 139}, .cursor = 5, .flags = 0x20000000}});
}

}  // namespace
