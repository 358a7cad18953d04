// The radio altimeter, driven through the bench as the simulator drives it.
// The bench plays the aircraft's systems: it registers "Decision.Height"
// (u32, 200) unless told not to.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "contracts.h"
#include "support.h"

#if !defined(_WIN32)
#include "render/render.h"  // the renderer draws natively only
#endif

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

constexpr u32 altitude_token = 0x49;  // metres
// A height of 300 m is stored as 300 x 256 = 76800, so the tables below give ground values in
// these units while altitudes stay in plain metres.
constexpr u32 ground_token = 0x02;    // metres x 256
constexpr double feet_per_metre = 3.28084;

// Drawing order of the chain; the lit copy of element i is i + 4.
enum Element : std::size_t {
    // Numbered from 0, so an index is one less than the element numbers in the trace of the chain
    // test and in the lighting contract at the end, where the tape is 2 and its lit copy 6.
    background,
    tape,
    pointer,
    altitude_index,
    off_flag,
    tape_lit,
    pointer_lit,
    altitude_index_lit,
    off_flag_lit,
    readout,
    power_switch,
    element_count,
};
// Holds only for tape to off_flag (1 to 4 give 5 to 8). The background, the readout and the switch
// have no copy: lit_copy(background) would name the off flag.
constexpr std::size_t lit_copy(std::size_t i) { return i + 4; }

// A point inside each mouse area.
struct At {
    int x, y;
};
// These points must stay inside the boxes of the MouseList contract below. The knob's halves
// adjoin at x 88 (64 + 24), so 70 falls in the left one, which steps down, and 100 in the right
// one, which steps up.
constexpr At knob_down{70, 390};
constexpr At reset_button{50, 140};
constexpr At knob_up{100, 390};
constexpr At power_toggle{20, 80};

// The altitude in metres that stands `feet` above ground at sea level.
double metres(double feet) { return feet / feet_per_metre; }

// Equal to within rounding, NaN equal to NaN.
void expect_reads(double actual, double expected) {
    // NaN needs its own branch because EXPECT_NEAR compares a difference with the tolerance, and
    // that comparison fails for NaN even when both sides are NaN.
    if (std::isnan(expected))
        EXPECT_TRUE(std::isnan(actual)) << actual;
    else
        EXPECT_NEAR(actual, expected, 1e-9);
}

// Each test gets a new bench from SetUp. Values go in through the host (tokens, named storage,
// clicks), an update lets the gauge recompute, and results are read back from the state the host
// keeps for each element. A click or a new value therefore shows in state(), strip() and text()
// only after an update.
struct RadioAltimeter : ::testing::Test {
    std::unique_ptr<Bench> bench;

    // A freshly loaded gauge (switched off); "Decision.Height" registered by
    // the bench unless told otherwise; "Light" registered by nobody unless
    // the test gives its storage.
    void load(bool decision_height_registered = true, u32* light = nullptr) {
        // Destroys the old bench before the new one is built. The assignment below alone would
        // construct the second while the first was still alive.
        bench.reset();
        bench::HostOptions options;
        options.outside.decision_height = decision_height_registered;
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_rad_alt"}, options);
        // Must come before start(): the gauge looks "Light" up by name in its initialize routine
        // and keeps the pointer it gets there.
        if (light != nullptr) host().register_named("Light", light);
        host().start();
    }
    void SetUp() override { load(); }

    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    ElementHeader* at(std::size_t i) { return elements_of(m()).at(i); }
    template <class T>
    T* as(std::size_t i) {
        return element_at<T>(m(), i);
    }
    // Throws instead of returning null so that callers can use the result directly; a missing
    // state then fails the test with a message rather than crashing the run.
    const bench::ElementState& state(std::size_t i) {
        const bench::ElementState* s = host().state(at(i));
        if (s == nullptr) throw std::runtime_error("element without host state");
        return *s;
    }
    // Reads the hidden bit in the element's own record, so it tells what the gauge decided, not
    // what was drawn.
    bool shown(std::size_t i) { return !is_hidden(*at(i)); }

    // A reference into the host's own storage, so assigning to it acts as another part of the
    // aircraft writing the variable. Not to be used after load(false): named() then returns null,
    // and the tests must go through the readout text instead.
    u32& decision_height() { return *static_cast<u32*>(host().named("Decision.Height")->storage); }
    bench::ClickResult click(At a) { return host().click(m(), a.x, a.y); }
    void switch_on() {
        // The click toggles, so it is made only when the switch reads off. The value tested dates
        // from the last update: a second call with no update in between would still see 0 and
        // switch the set off again.
        if (state(power_switch).value == 0.0) click(power_toggle);
    }

    // The strips read the ground elevation that the previous update
    // refreshed: two updates.
    void fly(double altitude, double ground) {
        host().set(altitude_token, altitude);
        host().set(ground_token, ground);
        host().update(m());
        host().update(m());
    }
    // A strip's reading; its lit copy must read the same.
    double strip(std::size_t i) {
        // Compared exactly, without tolerance, because both copies run the same callback on the
        // same inputs. NaN is kept out of EXPECT_EQ since it never equals itself; the check before
        // it makes sure that either both are NaN or neither is.
        const double normal = state(i).y, lit = state(lit_copy(i)).y;
        EXPECT_EQ(std::isnan(normal), std::isnan(lit));
        if (!std::isnan(normal)) {
            EXPECT_EQ(normal, lit);
        }
        return normal;
    }
    std::string text() { return state(readout).text; }

    void TearDown() override {
        // Runs after each test of this fixture, so any problem the host noted fails a test whose
        // own checks passed. The bench is null if load() threw after its reset. The message is
        // evaluated only on failure, so front() is not called on an empty list.
        if (bench) {
            EXPECT_TRUE(host().problems().empty()) << host().problems().front();
        }
    }
};

// ---- Records ----------------------------------------------------------------------

TEST_F(RadioAltimeter, ElementsFormOneChainInTableOrder) {
    // Rows 2 to 5 and 6 to 9 agree in everything but the flags, 0x3 against 0x7: bit 0x4 sets the
    // lit copies apart. The readout, which has no bitmap, gives -1.
    struct Row {
        ElementType type;
        s32 bitmap;
        int x, y;
        u32 flags;
        bool failures;
    } rows[] = {
        {ElementType::static_image, 0x1000, 0, 0, 0x1, false},
        {ElementType::moving_image, 0x1100, 32, 165, 0x3, true},
        {ElementType::moving_image, 0x1500, 16, 164, 0x3, false},
        {ElementType::icon, 0x1200, 44, 255, 0x3, false},
        {ElementType::icon, 0x1400, 42, 229, 0x3, false},
        {ElementType::moving_image, 0x1100, 32, 165, 0x7, true},
        {ElementType::moving_image, 0x1500, 16, 164, 0x7, false},
        {ElementType::icon, 0x1200, 44, 255, 0x7, false},
        {ElementType::icon, 0x1400, 42, 229, 0x7, false},
        {ElementType::string, -1, 12, 368, 0x6, false},
        {ElementType::icon, 0x1300, 19, 72, 0x3, false},
    };
    const std::vector<ElementHeader*> elements = elements_of(m());
    // An assertion and not an expectation, because the loop indexes rows by the length of the
    // chain and would run past the table if the chain were longer.
    ASSERT_EQ(elements.size(), std::size(rows));
    for (std::size_t i = 0; i < elements.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const Row& r = rows[i];
        ElementHeader* e = elements[i];
        EXPECT_EQ(e->type, r.type);
        EXPECT_EQ(e->bitmap_id, r.bitmap);
        EXPECT_EQ(e->position.x, r.x);
        EXPECT_EQ(e->position.y, r.y);
        // The OR is zero only if both coordinates are zero, so one check covers the two.
        EXPECT_EQ(e->pivot.x | e->pivot.y, 0);
        // The hidden bit is masked out because the gauge changes it at run time with the lighting
        // and the power switch; the other flags are fixed.
        EXPECT_EQ(e->image_flags & ~hidden_bit, r.flags);
        EXPECT_EQ(e->failures != nullptr, r.failures);
        EXPECT_EQ(e->owner, m().gauge);
        EXPECT_EQ(e->spare_flags | e->spare, 0u);
        // Each element's list holds exactly the next one; the last has none.
        expect_chain_link(elements, i);
    }

    // R: {key 1, action 1}, then the terminator; the tape's and its copy's.
    const FailureRecord* r = elements[tape]->failures;
    // The pointers are compared, not the contents: the tape and its copy share one list. Key 1 is
    // the failure that FrozenTapeUnderItsFailure sets to stop both.
    EXPECT_EQ(elements[tape_lit]->failures, r);
    EXPECT_EQ(r[0].key, 1u);
    EXPECT_EQ(r[0].action, 1u);
    EXPECT_EQ(r[1].key, 0u);
    EXPECT_EQ(r[1].action, 0u);
}

TEST_F(RadioAltimeter, StripsMoveOnlyVerticallyOnTheAltitude) {
    struct Strip {
        // The tape's range runs backwards, from 2500 to 0. The pointer's range of 150 either way
        // is wider than the 100 at which its callback stops, so the callback's limit is the one
        // that takes effect.
        std::size_t element;
        double start, end;
    } strips[] = {{tape, 2500.0, 0.0}, {pointer, -150.0, 150.0}};
    for (const Strip& s : strips) {
        SCOPED_TRACE(s.element);
        for (std::size_t i : {s.element, lit_copy(s.element)}) {
            auto* image = as<MovingImage>(i);
            EXPECT_EQ(image->x.source.token, 0u);
            EXPECT_EQ(image->x.callback, nullptr);
            EXPECT_EQ(image->x.range_start, 0.0);
            EXPECT_EQ(image->x.range_end, 0.0);
            EXPECT_EQ(image->y.source.token, altitude_token);
            EXPECT_NE(image->y.callback, nullptr);
            EXPECT_EQ(image->y.range_start, s.start);
            EXPECT_EQ(image->y.range_end, s.end);
            EXPECT_EQ(image->spare, 0u);
        }
        // The copy has the copied element's callback.
        EXPECT_EQ(as<MovingImage>(lit_copy(s.element))->y.callback, as<MovingImage>(s.element)->y.callback);
    }
    EXPECT_NE(as<MovingImage>(tape)->y.callback, as<MovingImage>(pointer)->y.callback);
}

TEST_F(RadioAltimeter, IconsAndReadoutRecords) {
    // These icons have one image, no source and no callback, so nothing selects what they show;
    // they only appear and disappear through the hidden bit. The lever has two images, and its
    // callback returns 0 or 1 to choose between them.
    for (std::size_t i : {altitude_index, off_flag, altitude_index_lit, off_flag_lit}) {
        SCOPED_TRACE(i);
        auto* icon = as<Icon>(i);
        EXPECT_EQ(icon->image_count, 1u);
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback, nullptr);
    }
    auto* lever = as<Icon>(power_switch);
    EXPECT_EQ(lever->image_count, 2u);
    EXPECT_EQ(lever->source.token, 0u);
    EXPECT_NE(lever->callback, nullptr);

    auto* s = as<StringElement>(readout);
    // No source carries a token, so the text comes from the callback alone, which reads the
    // decision height through the gauge's own pointer.
    for (const ModuleVar& source : s->sources) EXPECT_EQ(source.token, 0u);
    EXPECT_NE(s->callback, nullptr);
    EXPECT_EQ(s->box.width, 53);
    EXPECT_EQ(s->box.height, 21);
    EXPECT_EQ(s->text_colour, 0xF7F7F7u);
    EXPECT_EQ(s->background_colour, 0x080808u);
    EXPECT_EQ(s->highlight_colour, 0x5C5C5Cu);
    EXPECT_STREQ(s->font_name, "Arial");
    // EXPECT_STREQ stops at the first terminator; this loop also requires the rest of the
    // fixed-size name field to be zero.
    for (std::size_t i = std::strlen("Arial"); i < sizeof s->font_name; ++i) EXPECT_EQ(s->font_name[i], '\0');
    EXPECT_EQ(s->font_weight, 400u);
    EXPECT_EQ(s->charset, 1u);
    EXPECT_EQ(s->format_flags, 0x25u);
    EXPECT_EQ(s->char_count, 4u);
}

// ---- The tape and the pointer ------------------------------------------------------

TEST_F(RadioAltimeter, TapeAndPointerByAltitudeGroundAndPower) {
    // Decision height 200 throughout (the bench's value).
    struct Case {
        const char* what;
        bool on;
        double altitude, ground;
        double tape, pointer;
    } cases[] = {
        // Switched off the tape stands at 5 feet and the pointer at 0, whatever the values.
        {"off, on the ground", false, 0, 0, 5.0, 0.0},
        {"off, 1000 m", false, 1000, 25600, 5.0, 0.0},
        {"off, altitude NaN", false, nan, 0, 5.0, 0.0},
        {"off, altitude +inf", false, inf, 0, 5.0, 0.0},
        {"off, altitude -inf", false, -inf, 0, 5.0, 0.0},
        {"off, ground NaN", false, 100, nan, 5.0, 0.0},
        // The worked cases of the instrument.
        {"300 m over ground at 300 m", true, 300, 76800, 0.0, 100.0},
        {"400 m over ground at 100 m", true, 400, 25600, 984.252, -100.0},
        {"3000 m over 2800 m: limited to 2500 m first", true, 3000, 716800, 0.0, -100.0},
        {"150 ft", true, metres(150), 0, 150.0, 50.0},
        {"400 ft: pointer stops at -100", true, metres(400), 0, 400.0, -100.0},
        {"0 ft: pointer stops at 100", true, 0, 0, 0.0, 100.0},
        // Around the limits.
        {"100 ft: exactly at the pointer's stop", true, metres(100), 0, 100.0, 100.0},
        {"300 ft: exactly at the other stop", true, metres(300), 0, 300.0, -100.0},
        {"at the decision height", true, metres(200), 0, 200.0, 0.0},
        {"-0 m", true, -0.0, 0, 0.0, 100.0},
        {"below sea level, over ground lower still", true, 10, -256 * 20, 30 * feet_per_metre, 100.0},
        {"over ground at 100 m", true, 100 + metres(150), 25600, 150.0, 50.0},
        {"2500 m: the tape's top", true, 2500, 0, 2500.0, -100.0},
        {"just above 2500 m", true, std::nextafter(2500.0, inf), 0, 2500.0, -100.0},
        {"just below 0 m", true, -1e-300, 0, 0.0, 100.0},
        {"below ground", true, 50, 25600, 0.0, 100.0},
        {"1e300 m", true, 1e300, 0, 2500.0, -100.0},
        {"-1e300 m", true, -1e300, 0, 0.0, 100.0},
        {"+inf", true, inf, 0, 2500.0, -100.0},
        {"-inf", true, -inf, 0, 0.0, 100.0},
        {"ground +inf", true, 100, inf, 0.0, 100.0},
        {"ground -inf", true, 100, -inf, 2500.0, -100.0},
        // Not a number passes the strict limits.
        {"altitude NaN", true, nan, 0, nan, nan},
        {"ground NaN", true, 100, nan, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Reloading puts the switch back to off and drops the previous row's values, so rows can
        // be added or reordered freely.
        load();
        if (c.on) switch_on();
        fly(c.altitude, c.ground);
        expect_reads(strip(tape), c.tape);
        expect_reads(strip(pointer), c.pointer);
        // Neither callback writes into its variable.
        if (!std::isnan(c.altitude)) {
            // The callback must return its position and leave the source in metres. NaN is skipped
            // because it cannot be compared for equality.
            EXPECT_EQ(as<MovingImage>(tape)->y.source.value, c.altitude);
            EXPECT_EQ(as<MovingImage>(pointer)->y.source.value, c.altitude);
        }
    }
}

TEST_F(RadioAltimeter, StripsReadTheGroundElevationOfThePreviousUpdate) {
    switch_on();
    fly(metres(500), 0);
    EXPECT_NEAR(strip(tape), 500.0, 1e-9);
    // Only the ground changes here. The update routine runs the element list first and refreshes
    // the ground variable after it, so the first update still computes 500 - 0 and the second 500
    // - 100. The order of those two calls is fixed in RoutinesMakeExactlyTheirHostCalls.
    host().set(ground_token, 256 * metres(100));
    host().update(m());
    EXPECT_NEAR(strip(tape), 500.0, 1e-9) << "the element list updates before the refresh";
    host().update(m());
    EXPECT_NEAR(strip(tape), 400.0, 1e-9);
}

TEST_F(RadioAltimeter, PointerFollowsTheDecisionHeight) {
    // The stored word counts as unsigned here. 0xFFFFFFFF at height 0 is a very large decision
    // height, so the pointer stops at 100; read as signed it would give -1. The readout, by
    // contrast, prints the same word as -1.
    struct Case {
        u32 decision_height;
        double feet;
        double pointer;
    } cases[] = {
        {200, 150, 50.0},       {0, 0, 0.0},       {0, 50, -50.0},         {2500, 2450, 50.0},
        {2500, 2500, 0.0},      {250, 200, 50.0},  {5000, 2500, 100.0},    {0xFFFFFFFFu, 0, 100.0},
    };
    switch_on();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.decision_height);
        decision_height() = c.decision_height;
        fly(metres(c.feet), 0);
        EXPECT_NEAR(strip(pointer), c.pointer, 1e-9);
    }
}

TEST_F(RadioAltimeter, FrozenTapeUnderItsFailure) {
    switch_on();
    fly(metres(150), 0);
    // The pointer keeps moving, 200 - 180 = 20, which shows that the new altitude did arrive and
    // that only the tape was held. Once the failure is cleared a single update is enough, since
    // the values are already in place.
    host().failures().insert(1);
    fly(metres(180), 0);
    EXPECT_NEAR(strip(tape), 150.0, 1e-9) << "failure 1 freezes the tape and its copy";
    EXPECT_NEAR(strip(pointer), 20.0, 1e-9) << "the pointer has no failure list";
    host().failures().clear();
    host().update(m());
    EXPECT_NEAR(strip(tape), 180.0, 1e-9);
}

// ---- Readout, knob and RESET ---------------------------------------------------------

TEST_F(RadioAltimeter, ReadoutShowsTheDecisionHeightInFourCharacters) {
    // The word is printed as a signed decimal, padded on the left to four characters and then cut
    // after the first four. 10000 becomes "1000"; 4294966296 is -1000 as signed and becomes
    // "-100", the same text as -1001.
    struct Case {
        u32 stored;
        const char* text;
    } cases[] = {
        {200, " 200"},        {0, "   0"},          {5, "   5"},        {2500, "2500"},      {2499, "2499"},
        {9999, "9999"},       {10000, "1000"},      {4294967295u, "  -1"}, {4294967286u, " -10"},
        {4294966296u, "-100"}, {4294966295u, "-100"}, {2147483648u, "-214"}, {2147483647u, "2147"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        decision_height() = c.stored;
        host().update(m());
        EXPECT_EQ(text(), c.text);
        // The callback's return value stays unsigned even where the text is negative: 4294967295
        // is returned as such while the readout shows -1.
        EXPECT_EQ(state(readout).value, static_cast<double>(c.stored)) << "returns the decision height";
    }
}

TEST_F(RadioAltimeter, ReadoutNeverWritesPastCharacterCountAndTerminator) {
    // A host buffer of exactly five bytes, with guard bytes after it.
    auto* s = as<StringElement>(readout);
    char* host_buffer = s->text;
    char buffer[32];
    // The callback writes through this pointer, so redirecting it lets the test see each byte
    // written. Four characters and the terminator take bytes 0 to 4, and the guard bytes begin at
    // 5.
    s->text = buffer;
    for (u32 stored : {0u, 200u, 2500u, 9999u, 10000u, 99999u, 2147483647u, 2147483648u, 4294967295u, 4294966296u}) {
        SCOPED_TRACE(stored);
        std::memset(buffer, '#', sizeof buffer);
        decision_height() = stored;
        host().update(m());
        EXPECT_EQ(std::strlen(buffer), 4u);
        for (std::size_t i = 5; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
    }
    // Put back before the local buffer goes out of scope, as the element outlives this function
    // and would otherwise keep pointing into a dead stack frame.
    s->text = host_buffer;
}

TEST_F(RadioAltimeter, KnobStepsAndResetSetsTheDecisionHeight) {
    // Down subtracts 1 unless the value is 0, which keeps the unsigned word from wrapping. Up adds
    // 1 only below 2500, so a larger value from elsewhere is left as it is, neither raised nor
    // pulled back to 2500, while down still lowers it: 5000 becomes 4999. RESET stores 200
    // whatever was there. The return values are those of the MouseList contract.
    struct Case {
        const char* what;
        u32 before;
        At area;
        u32 after;
        u32 returns;
    } cases[] = {
        {"down", 200, knob_down, 199, 1},
        {"down to 0", 1, knob_down, 0, 1},
        {"down at 0", 0, knob_down, 0, 1},
        {"up", 200, knob_up, 201, 1},
        {"up to 2500", 2499, knob_up, 2500, 1},
        {"up at 2500", 2500, knob_up, 2500, 1},
        {"up, left above the range by someone else", 5000, knob_up, 5000, 1},
        {"down, from above the range", 5000, knob_down, 4999, 1},
        {"up at the largest value", 0xFFFFFFFFu, knob_up, 0xFFFFFFFFu, 1},
        {"reset", 2500, reset_button, 200, 0},
        {"reset from 0", 0, reset_button, 200, 0},
        {"reset from the largest value", 0xFFFFFFFFu, reset_button, 200, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        decision_height() = c.before;
        host().frame();
        const bench::ClickResult r = click(c.area);
        EXPECT_TRUE(r.called_function);
        EXPECT_EQ(r.function_result, c.returns);
        EXPECT_EQ(decision_height(), c.after);
        host().frame();
        EXPECT_EQ(state(readout).value, static_cast<double>(c.after)) << "shown at the next update";
    }
    EXPECT_TRUE(host().key_events().empty()) << "the gauge sends no key event";
}

TEST_F(RadioAltimeter, KeepsNoCopyOfARegisteredDecisionHeight) {
    // Written by someone else between updates, the new value shows at once.
    decision_height() = 321;
    host().update(m());
    EXPECT_EQ(text(), " 321");
    // The step must start from the value just written. A gauge working on a copy of its own would
    // give something other than 322 here and 999 below.
    click(knob_up);
    EXPECT_EQ(decision_height(), 322u);
    decision_height() = 1000;
    click(knob_down);
    EXPECT_EQ(decision_height(), 999u);
}

TEST_F(RadioAltimeter, WithoutDecisionHeightItWorksOnAWordOfItsOwn) {
    load(/*decision_height_registered=*/false);
    // Confirms that the name really is absent, for otherwise the rest would test the registered
    // case again. decision_height() cannot be used from here on, so the value is followed through
    // the readout and the pointer.
    ASSERT_EQ(host().named("Decision.Height"), nullptr);
    switch_on();
    fly(metres(150), 0);
    EXPECT_EQ(text(), " 200") << "starts at the RESET value";
    EXPECT_NEAR(strip(pointer), 50.0, 1e-9);

    // Three steps up give 203, and the pointer follows: 203 - 150 = 53. The knob and the strips
    // thus work on the same private word.
    for (int i = 0; i < 3; ++i) click(knob_up);
    host().update(m());
    EXPECT_EQ(text(), " 203");
    EXPECT_NEAR(strip(pointer), 53.0, 1e-9);
    click(reset_button);
    // Going from RESET to one step down tells the two clicks apart: 200 - 1 = 199, whereas an
    // ignored RESET would leave 202.
    click(knob_down);
    host().update(m());
    EXPECT_EQ(text(), " 199");

    // Down to 0 and no further; up to 2500 and no further.
    for (int i = 0; i < 300; ++i) click(knob_down);
    // From 199 the 300 clicks include 101 too many, so a missing lower stop would wrap round to a
    // huge value. The 2600 clicks up from 0 pass the upper stop by 100 in the same way.
    host().update(m());
    EXPECT_EQ(text(), "   0");
    for (int i = 0; i < 2600; ++i) click(knob_up);
    host().update(m());
    EXPECT_EQ(text(), "2500");

    // The word lives as long as the module: kill and install keep it.
    host().kill(m());
    // The word now holds 2500 and not its starting value of 200, so a routine that set it again
    // would show in the readout.
    host().install(m());
    host().initialize(m());
    host().update(m());
    EXPECT_EQ(text(), "2500");
}

// ---- Power switch and OFF flag -----------------------------------------------------------

TEST_F(RadioAltimeter, PowerSwitchTogglesTheSetAndItsFlag) {
    u32 light = 0;  // lights off: the normal set
    // Registering the light as 0 makes the normal set the active one. That is why the OFF flag is
    // expected in its normal copy only, and the lit copy stays hidden in both switch positions.
    load(true, &light);
    fly(metres(300), 0);
    EXPECT_EQ(state(power_switch).value, 0.0) << "starts switched off: image 0x1300";
    EXPECT_TRUE(shown(off_flag));
    EXPECT_EQ(strip(tape), 5.0);

    // On, off and on again shows a toggle and not a one-way switch. At 300 ft the tape reads 300
    // and the pointer 200 - 300 = -100; switched off they go to their rest values of 5 and 0.
    for (bool on : {true, false, true}) {
        SCOPED_TRACE(on);
        const bench::ClickResult r = click(power_toggle);
        EXPECT_TRUE(r.called_function);
        EXPECT_EQ(r.function_result, 0u);
        host().update(m());
        EXPECT_EQ(state(power_switch).value, on ? 1.0 : 0.0);
        EXPECT_EQ(shown(off_flag), !on);
        EXPECT_FALSE(shown(off_flag_lit));
        EXPECT_NEAR(strip(tape), on ? 300.0 : 5.0, 1e-9);
        EXPECT_NEAR(strip(pointer), on ? -100.0 : 0.0, 1e-9);
    }
    // The switch, the readout and the background are never hidden.
    EXPECT_TRUE(shown(background) && shown(readout) && shown(power_switch));
    EXPECT_TRUE(host().key_events().empty());
}

TEST_F(RadioAltimeter, PowerSwitchSurvivesKillAndInstall) {
    switch_on();
    decision_height() = 345;
    host().kill(m());
    host().install(m());
    host().initialize(m());
    // No click is made after the reinstall, so the tape can read 1000 only if the switch position
    // was kept; a set that came back switched off would read 5.
    fly(metres(1000), 0);
    EXPECT_EQ(state(power_switch).value, 1.0);
    EXPECT_NEAR(strip(tape), 1000.0, 1e-9);
    EXPECT_EQ(decision_height(), 345u) << "the gauge neither initialises nor resets the decision height";
    EXPECT_EQ(text(), " 345");
}

// ---- Routines -------------------------------------------------------------------

TEST_F(RadioAltimeter, RoutinesMakeExactlyTheirHostCalls) {
    ElementHeader* root = m().root();
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m().gauge->root));
    // The gauge's variables are known only by address, which is the first argument of each bind
    // call. The tests take the address from the recorded call, check what it points to, then use
    // it to state the full sequence and to recognise the variable again in later calls.
    auto var = [](const ServiceCall& c) { return reinterpret_cast<const ModuleVar*>(c.args.at(0)); };

    // Expected first: after the kill there is no mouse list to name.
    const std::vector<ServiceCall> kill = {unregister_mouse(m()), kill_elements(root)};
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill)
        << "no named variable to unregister";

    std::vector<ServiceCall> install = calls_of(m(), [&] { host().install(m()); });
    // Guards the indexing that follows; the exact calls and their order are compared afterwards.
    ASSERT_EQ(install.size(), 4u);
    const ModuleVar* ground = var(install[1]);
    EXPECT_EQ(ground->token, ground_token);
    EXPECT_EQ(install, (std::vector<ServiceCall>{install_elements(root, m().resource_handle), bind_module_var(ground),
                                                 install_mouse(m()), register_mouse(m())}));

    std::vector<ServiceCall> initialize = calls_of(m(), [&] { host().initialize(m()); });
    ASSERT_EQ(initialize.size(), 3u);
    const ModuleVar* decision = var(initialize[1]);
    const ModuleVar* lighting = var(initialize[2]);
    EXPECT_EQ(decision->token, 0u);
    // The bind has filled in the pointer with the host's own storage, which is why the gauge needs
    // no refresh to see new values. For "Light", which nobody registered, the pointer stays null
    // and the gauge has to cope with that.
    EXPECT_EQ(decision->pointer, host().named("Decision.Height")->storage);
    EXPECT_EQ(lighting->token, 0u);
    EXPECT_EQ(lighting->pointer, nullptr) << "nobody registered \"Light\"";
    EXPECT_NE(decision, lighting);
    EXPECT_EQ(initialize, (std::vector<ServiceCall>{initialize_elements(root), bind_named(decision, "Decision.Height"),
                                                    bind_named(lighting, "Light")}));

    // Neither named variable is refreshed: both are read through their pointers.
    EXPECT_EQ(calls_of(m(), [&] { host().update(m()); }),
              (std::vector<ServiceCall>{update_elements(root), refresh_module_var(ground)}));
    EXPECT_EQ(calls_of(m(), [&] { host().query(m()); }), std::vector<ServiceCall>{query_elements(root)});
    EXPECT_EQ(calls_of(m(), [&] { host().generate(m(), 7); }), std::vector<ServiceCall>{generate_elements(root, 7)});
    EXPECT_EQ(calls_of(m(), [&] { host().draw(m()); }), std::vector<ServiceCall>{draw_elements(root)});
    // Clicks call no host service.
    for (At a : {knob_down, reset_button, knob_up, power_toggle})
        EXPECT_TRUE(calls_of(m(), [&] { click(a); }).empty());
    // The same expected list as for the first kill, built before the reinstall: the gauge must
    // release the same mouse list and the same root each time round.
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill);
}

// ---- The shipped module and its artwork ---------------------------------------------

TEST(RadioAltimeterBinary, ShippedModule) {
    check_shipped_module("zanth_rad_alt");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(RadioAltimeterBinary, CarriesTheDescribedBitmaps) {
    // The tape strip is 2704 rows high: 2506 rows of travel for 2500 feet, the scale used in the
    // picture tests, plus the 198 rows of its window, 0x1103.
    expect_bitmaps("zanth_rad_alt", {{0x1000, 114, 414, 8}, {0x1100, 62, 2704, 8}, {0x1103, 62, 198, 8}, {0x1200, 58, 14, 8}, {0x1300, 17, 28, 8}, {0x1303, 17, 28, 8}, {0x1400, 52, 46, 8}, {0x1500, 12, 505, 8}, {0x1503, 12, 199, 8}});
}

struct RadioAltimeterArt : ::testing::Test {
    Bench bench{{"zanth_rad_alt"}};
    Module& m = bench[0];

    const art::DecodedBitmap& bitmap(u32 id) {
        return bitmap_of(m, id);
    }
    static bool black(art::Rgb c) { return c == art::Rgb{0, 0, 0}; }
    std::size_t black_pixels(u32 id) {
        const art::DecodedBitmap& b = bitmap(id);
        return static_cast<std::size_t>(std::count_if(b.image.pixels.begin(), b.image.pixels.end(), black));
    }
};

// The limits on green separate the pointer and index from their neighbours: white markings have
// too much green and blue, and the red of the OFF flag has too little green.
bool orange(art::Rgb c) { return c.r > 200 && c.g > 90 && c.g < 190 && c.b < 90; }

TEST_F(RadioAltimeterArt, ExactBlackOnlyWhereItIsSeenThrough) {
    // Drawn with black transparent, but meant to cover what lies behind them.
    for (u32 id : {0x1000u, 0x1100u, 0x1300u, 0x1303u, 0x1400u}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(black_pixels(id), 0u);
    }
    // The windows are open over their whole area.
    EXPECT_EQ(black_pixels(0x1103), 62u * 198u);
    EXPECT_EQ(black_pixels(0x1503), 12u * 199u);
    // The index and the pointer's triangle are seen against the tape window.
    EXPECT_GT(black_pixels(0x1200), 0u);
    // The strip has 12 x 505 = 6060 pixels, so more than 5860 must be black, leaving fewer than
    // 200 for the triangle.
    EXPECT_GT(black_pixels(0x1500), 12u * 505u - 200u) << "the pointer strip is black but for its triangle";
}

TEST_F(RadioAltimeterArt, PointerTriangleStandsInTheStripsMiddle) {
    const art::DecodedBitmap& strip = bitmap(0x1500);
    // The bounds start crossed, so a scan that finds nothing leaves last at -1 and the assertion
    // below stops the test. Adding 1 to last turns row numbers into pixel edges, which makes the
    // middle of 505 rows 252.5.
    int first = strip.height, last = -1;
    for (int y = 0; y < strip.height; ++y)
        for (int x = 0; x < strip.width; ++x)
            if (orange(strip.image.at(x, y))) first = std::min(first, y), last = std::max(last, y);
    ASSERT_GE(last, 0) << "no orange triangle";
    EXPECT_NEAR((first + last + 1) / 2.0, 505 / 2.0, 2.0);
    EXPECT_LT(last - first, 20) << "one small triangle";
}

TEST_F(RadioAltimeterArt, SwitchImagesShowTheLeverDownThenUp) {
    // The bright ball of the lever: low in image 0 (OFF), high in image 1 (ON).
    auto ball_row = [&](u32 id) {
        const art::DecodedBitmap& b = bitmap(id);
        double weight = 0, moment = 0;
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x) {
                const art::Rgb c = b.image.at(x, y);
                // Only brightness above an average of 150 per channel counts, so the dark
                // surroundings do not pull the centre: a pixel of 200, 200, 200 weighs 150 and one
                // of 150 or less in each channel weighs 0. If no pixel were bright enough, 0 / 0
                // would give NaN and both comparisons would fail.
                const double w = std::max(0, c.r + c.g + c.b - 3 * 150);
                weight += w;
                moment += w * (y + 0.5);
            }
        return moment / weight;
    };
    // Rows count downwards, so a centre beyond 14 lies in the lower half of the 28-row image.
    EXPECT_GT(ball_row(0x1300), 28 / 2.0);
    EXPECT_LT(ball_row(0x1303), 28 / 2.0);
}

#if !defined(_WIN32)
// In the bench's picture, with the set on and lights off.
struct RadioAltimeterPicture : ::testing::Test {
    // Declared before the bench so that it is destroyed after it: the host holds a pointer to this
    // word for as long as the bench exists.
    u32 light = 0;
    Bench bench{{"zanth_rad_alt"}};
    Host& host = bench.host;
    Module& m = bench[0];

    void SetUp() override {
        host.register_named("Light", &light);
        host.start();
        host.frame();
        // A single click is enough because a fresh gauge starts switched off.
        // OffFlagCoversTheIndexWhileSwitchedOff relies on this and clicks once more to switch it
        // off.
        host.click(m, power_toggle.x, power_toggle.y);
    }
    art::Image at_height(double feet) {
        host.set(altitude_token, metres(feet));
        host.frames(2);
        return bench::render(host, m).image;
    }
};

// The index line runs at y 262: the index sits at y 255 and its line across
// the middle of its 14 rows.
constexpr double index_line = 262.0;

// The tape's hundreds carry the long ticks, alone in column 43: the row,
// in pixel edges, of the long tick nearest the index.
double long_tick_nearest_index(const art::Image& picture) {
    // If no tick is found this value is returned, far enough from the index to fail any of the
    // checks made on it.
    double best = 1e9;
    for (int y = 165; y < 363; ++y) {
        const art::Rgb c = picture.at(43, y);
        // White has nearly equal red and green, while orange has red well above green. Without the
        // second condition a bright orange marking in this column could pass for a tick.
        if (c.r + c.g + c.b < 3 * 200 || !(c.r < c.g + 30)) continue;  // white, not orange
        if (std::abs(y + 0.5 - index_line) < std::abs(best - index_line)) best = y + 0.5;
    }
    return best;
}

TEST_F(RadioAltimeterPicture, TapeReadsTheHeightUnderTheIndex) {
    for (double feet : {0.0, 100.0, 200.0, 500.0, 1000.0, 1500.0, 2400.0, 2500.0}) {
        SCOPED_TRACE(feet);
        EXPECT_NEAR(long_tick_nearest_index(at_height(feet)), index_line, 1.0);
    }
    // Halfway between two hundreds the long ticks stand 50 feet (50 pixels)
    // either side.
    EXPECT_NEAR(std::abs(long_tick_nearest_index(at_height(1250.0)) - index_line), 50.1, 1.5);
}

TEST_F(RadioAltimeterPicture, PointerPointsAtTheDecisionHeightOnTheTape) {
    // Decision height 200. On the tape, 200 stands (200 - height) x 2506 / 2500
    // pixels above the index; the pointer's triangle must point there.
    for (double feet : {200.0, 150.0, 250.0, 120.0, 290.0}) {
        SCOPED_TRACE(feet);
        const art::Image picture = at_height(feet);
        int first = picture.height, last = -1;
        for (int y = 164; y < 363; ++y)
            for (int x = 16; x < 28; ++x)
                if (orange(picture.at(x, y))) first = std::min(first, y), last = std::max(last, y);
        ASSERT_GE(last, 0) << "no triangle in the pointer's window";
        // Higher numbers stand higher on the tape, at smaller rows. At 150 ft the mark for 200 is
        // 50 x 1.0024 = 50.12 pixels up, at row 211.88.
        const double mark = index_line - (200.0 - feet) * 2506.0 / 2500.0;
        EXPECT_NEAR((first + last + 1) / 2.0, mark, 2.0);
    }
}

TEST_F(RadioAltimeterPicture, OffFlagCoversTheIndexWhileSwitchedOff) {
    host.click(m, power_toggle.x, power_toggle.y);  // off again
    const art::Image picture = at_height(500.0);
    int red = 0;
    // The columns where flag and index overlap: the flag spans x 42 to 93 and the index starts at
    // 44. The flag's rows, 229 to 274, include the index line.
    for (int x = 44; x < 94; ++x) {
        const art::Rgb c = picture.at(x, static_cast<int>(index_line));
        EXPECT_FALSE(orange(c) || (c.r > 230 && c.g < 100)) << "index showing at x " << x;
        if (c.r > 150 && c.g < 60) ++red;
    }
    EXPECT_GT(red, 0) << "the red flag";
}

TEST_F(RadioAltimeterPicture, LitTapeGlowsAtNight) {
    // The brightest marking in the tape window under the night ambient.
    auto brightest = [&](u32 value) {
        // The gauge reads the light through its pointer, so changing the word is enough to swap
        // the sets; the frames after it let the gauge update what is hidden before the picture is
        // taken.
        light = value;
        host.set(altitude_token, metres(1000));
        host.frames(2);
        const art::Image picture = bench::render(host, m, {.night = true}).image;
        int best = 0;
        for (int y = 165; y < 363; ++y)
            for (int x = 32; x < 94; ++x) {
                const art::Rgb c = picture.at(x, y);
                best = std::max(best, c.r + c.g + c.b);
            }
        return best;
    };
    const int off = brightest(0), on = brightest(1);
    // The sum of the three channels reaches 765 at most, so this asks for more than 200 per
    // channel on average. The normal tape must stay below half of the lit one under the same
    // ambient.
    EXPECT_GT(on, 3 * 200) << "the lit tape at full brightness";
    EXPECT_LT(off, on / 2) << "the normal tape dimmed";
}
#endif

// ---- What every gauge shares ------------------------------------------------------

TEST(RadioAltimeterContracts, GaugeHeader) {
    Bench bench{{"zanth_rad_alt"}};
    expect_gauge_header(bench[0], {.name = "zanth_rad_alt", .size_value = 50, .background_flags = 0x1});
}

TEST(RadioAltimeterContracts, MouseList) {
    // The last field is what the click function returns, 1 for the two knob halves and 0 for RESET
    // and the switch; KnobStepsAndResetSetsTheDecisionHeight checks the same numbers through real
    // clicks.
    expect_mouse_list("zanth_rad_alt", 0,
                      {{.box = {64, 372, 24, 42}, .cursor = 2, .flags = 0x20200000, .returns = 1},
                       {.box = {23, 126, 70, 28}, .cursor = 5, .flags = 0x20000000, .returns = 0},
                       {.box = {88, 372, 24, 42}, .cursor = 1, .flags = 0x20200000, .returns = 1},
                       {.box = {0, 47, 46, 74}, .cursor = 5, .flags = 0x20000000, .returns = 0}});
}

// The tape, pointer and index switch with the lighting (2-4 by day, 6-8 by
// night); the OFF flag (5, 9) shows in the active set while the set is off.
TEST(RadioAltimeterContracts, Lighting) {
    auto power = [](Host& host, double wanted) {
        Module& m = *host.find("zanth_rad_alt");
        // The update comes first so that the state tells the present switch position; since a
        // click toggles, acting on an old value could switch the set the wrong way.
        host.update(m);
        if (host.state(elements_of(m).at(power_switch))->value != wanted) host.click(m, power_toggle.x, power_toggle.y);
    };
    // Element numbers count from 1 here. The pair 5 and 9 depends on the power switch as well as
    // the light, so it is given apart from the two sets, with one action that makes it show (set
    // off) and one that hides it (set on).
    expect_lighting({.module = "zanth_rad_alt",
                     .rule = LightRule::reader,
                     .normal_set = {2, 3, 4},
                     .lit_set = {6, 7, 8},
                     .decided_by_state = {{5, 9}},
                     .shows_pairs = [&](Host& host) { power(host, 0.0); },
                     .hides_pairs = [&](Host& host) { power(host, 1.0); }});
}

}  // namespace
