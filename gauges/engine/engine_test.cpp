// The engine instrument cluster, driven through the bench as the simulator
// drives it. Elements are named by their number in the cluster's element
// table (1 the background, 38 the last reverser light), which is also the
// drawing order.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <numbers>
#include <set>
#include <string>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

constexpr double inf = std::numeric_limits<double>::infinity();
// NaN compares unequal even to itself, so expectations that may hold it go through same() instead
// of EXPECT_EQ.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---- The cluster's tables, as the instrument is described -------------------

enum Dial { fuel_flow, n2, egt, n1, epr };
// The enumerators double as indexes 0 to 4 into dial_names, pivots, calibrations and
// EngineTokens::of, and as the dial's place in the drawing order inside needle_number().
// Reordering them means reordering all of those together.
constexpr Dial all_dials[] = {fuel_flow, n2, egt, n1, epr};
const char* const dial_names[] = {"fuel flow", "N2", "EGT", "N1", "EPR"};

// The tokens are spelled out as literals here, so a slip in the module's own table shows up as a
// failed expectation.
struct EngineTokens {
    u32 of[5];  // by Dial
    u32 reverser;
};
// Engines 1, 2, 3.
constexpr EngineTokens engine_tokens[] = {
    {{0x8A, 0x88, 0x90, 0x87, 0x8E}, 0x80},
    {{0xAD, 0xAB, 0xB3, 0xAA, 0xB1}, 0xA3},
    {{0xD0, 0xCE, 0xD6, 0xCD, 0xD4}, 0xC6},
};

// Needle pivots on the background, engines 1, 2, 3.
constexpr Point pivots[5][3] = {
    /* fuel flow */ {{65, 548}, {179, 549}, {293, 548}},
    /* N2 */ {{66, 435}, {180, 435}, {294, 435}},
    /* EGT */ {{66, 322}, {180, 322}, {293, 321}},
    /* N1 */ {{66, 208}, {180, 207}, {293, 208}},
    /* EPR */ {{65, 95}, {180, 95}, {294, 95}},
};

// Rows must stay in the order of the needle's own table, because NeedleGeometryAndOwnTables
// compares them index by index. Engine e is point[e - 1].
struct Calibration {
    double value;
    Point point[3];  // engines 1, 2, 3
};
const std::vector<Calibration> calibrations[5] = {
    /* fuel flow */ {{0.0, {{50, 501}, {164, 501}, {278, 501}}},
                     {500.0, {{65, 498}, {179, 498}, {293, 498}}},
                     {3000.0, {{23, 573}, {137, 573}, {251, 573}}},
                     {5000.0, {{22, 524}, {136, 524}, {250, 524}}}},
    /* N2 */ {{0.0, {{65, 386}, {179, 385}, {293, 385}}}, {1.0, {{18, 420}, {132, 420}, {246, 420}}}},
    /* EGT */ {{0.0, {{108, 346}, {222, 345}, {336, 346}}}, {16383.0, {{65, 271}, {179, 272}, {293, 271}}}},
    /* N1 */ {{0.0, {{66, 158}, {180, 158}, {293, 158}}}, {17315.0, {{18, 193}, {133, 193}, {247, 193}}}},
    /* EPR */ {{1.0, {{107, 120}, {221, 120}, {335, 120}}}, {2.4, {{39, 52}, {152, 52}, {268, 52}}}},
};

// Element numbers: needles run dial by dial, engine 3 first, the lit set 16
// after the normal set; readouts and reverser lights run engine 3 first.
int needle_number(Dial dial, int engine, bool lit) { return 2 + 3 * dial + (3 - engine) + (lit ? 16 : 0); }
// Engine 3 gives 33 and engine 1 gives 35. An engine argument is 1 to 3 here, unlike the
// zero-based array indexes.
int readout_number(int engine) { return 33 + (3 - engine); }
// Engine 3 gives 36 and engine 1 gives 38, the last element.
int reverser_number(int engine) { return 36 + (3 - engine); }
constexpr int lit_overlay_number = 17;

// Exact equality that also accepts two NaNs. Infinities compare normally, but 0.0 and -0.0 count
// as equal, so a test that cares about the sign of zero has to use std::signbit.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// The order of the members matters: m and host are references into bench, so bench must be
// constructed before them. The host is given the address of light, and with light declared first
// it also outlives the bench on destruction.
struct EngineCluster : ::testing::Test {
    u32 light = 0;
    Bench bench{{"zanth_engine"}};
    Module& m = bench[0];
    Host& host = bench.host;

    void SetUp() override {
        // The module binds "Light" by name when it initializes, so the name is registered before
        // the host starts.
        host.register_named("Light", &light);
        host.start();
    }

    // Element numbers count from 1 and the list from 0. A number outside the table makes at()
    // throw instead of reading a stray pointer; 0 does too, since -1 becomes a huge std::size_t.
    ElementHeader* at(int number) { return elements_of(m).at(static_cast<std::size_t>(number - 1)); }
    // The cast is unchecked and relies on the header lying at the start of the record. The number
    // works out as, for the lit EGT needle of engine 1, 2 + 3 * 2 + (3 - 1) + 16 = 26.
    Needle* needle(Dial dial, int engine, bool lit) { return reinterpret_cast<Needle*>(at(needle_number(dial, engine, lit))); }
    StringElement* readout(int engine) { return reinterpret_cast<StringElement*>(at(readout_number(engine))); }
    // This reads the hidden bit as the module last left it, so a test must run an update or a
    // frame after changing an input.
    bool shown(int number) { return !is_hidden(*at(number)); }
};

// ---- Records ----------------------------------------------------------------

TEST_F(EngineCluster, ElementsFormOneChainInTableOrder) {
    // One expected element. The token is compared only for needles and strings; the images and
    // icons carry 0 as a filler.
    struct Row {
        ElementType type;
        s32 bitmap;
        Point position;
        u32 flags;
        bool failure_list;
        u32 token;
    };
    std::vector<Row> rows = {{ElementType::static_image, 0x1000, {0, 0}, 0x0, false, 0}};
    // Dials on the outside and engines 3, 2, 1 on the inside give elements 2 to 16, matching
    // needle_number() with lit false.
    for (Dial dial : all_dials)
        for (int engine : {3, 2, 1})
            rows.push_back({ElementType::needle, dial == epr ? 0x3000 : 0x2000, pivots[dial][engine - 1], 0x3, true,
                            engine_tokens[engine - 1].of[dial]});
    rows.push_back({ElementType::static_image, 0x1003, {13, 43}, 0x7, false, 0});
    // Index i is element i + 1, so 1 to 15 are the normal needles. Each lit twin must agree with
    // its original in all but the flags.
    for (int i = 1; i <= 15; ++i) {
        // This has to be a copy: push_back may reallocate rows, which would leave a reference into
        // it dangling.
        Row lit = rows[static_cast<std::size_t>(i)];
        lit.flags = 0x7;
        rows.push_back(lit);
    }
    const Point readouts[] = {{275, 53}, {160, 53}, {46, 53}};
    // The positions run from engine 3 to engine 1, so 2 - i picks the matching tokens: i = 0 takes
    // 0xD4, engine 3's EPR. A readout uses the same token as the EPR needle of its engine.
    for (int i = 0; i < 3; ++i)
        rows.push_back({ElementType::string, -1, readouts[i], 0x6, false, engine_tokens[2 - i].of[epr]});
    const Point lights[] = {{264, 10}, {150, 10}, {35, 10}};
    for (const Point& p : lights) rows.push_back({ElementType::icon, 0x4000, p, 0x7, true, 0});
    // 1 background, 15 needles, 1 overlay, 15 lit needles, 3 readouts and 3 lights make 38. The
    // assertion stops the test early because the lambda below indexes rows by element.
    ASSERT_EQ(rows.size(), 38u);

    // Authored flags, hidden bit clear.
    std::vector<ElementRow> table;
    for (const Row& row : rows) table.push_back({"", row.type, row.bitmap, row.position, row.flags, row.failure_list});
    const auto tokens = [&](std::size_t i, const ElementHeader& e) {
        const Row& row = rows[i];
        if (row.type == ElementType::needle) {
            EXPECT_EQ(reinterpret_cast<const Needle&>(e).source.token, row.token);
        }
        if (row.type == ElementType::string) {
            const auto& s = reinterpret_cast<const StringElement&>(e);
            // Only the first of the three sources is bound; the other two must keep token 0.
            EXPECT_EQ(s.sources[0].token, row.token);
            EXPECT_EQ(s.sources[1].token, 0u);
            EXPECT_EQ(s.sources[2].token, 0u);
        }
    };
    // The list of element 2, the first needle, serves as the reference for the rows marked true;
    // what it contains is checked separately in the next test.
    expect_element_table(m, {.rows = table, .failure_list = at(2)->failures, .also = tokens});
}

TEST_F(EngineCluster, OneFailureListKeyTwoActionOne) {
    const FailureRecord* list = at(2)->failures;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0].key, 2u);
    EXPECT_EQ(list[0].action, 1u);
    EXPECT_EQ(list[0].spare, 0u);
    // The record after the single entry has key and action 0, so an entry added to the list would
    // fail here.
    EXPECT_EQ(list[1].key, 0u);
    EXPECT_EQ(list[1].action, 0u);
}

TEST_F(EngineCluster, NeedleGeometryAndOwnTables) {
    std::set<ElementCallback> callbacks;
    // Both sets are declared outside the loops so that sharing is caught across dials and engines,
    // not just within one dial.
    std::set<const NonlinearityEntry*> tables;
    for (Dial dial : all_dials) {
        // Engine 1's normal needle supplies the reference that the dial's other five are compared
        // with.
        const ElementCallback dial_callback = needle(dial, 1, false)->callback;
        ASSERT_NE(dial_callback, nullptr);
        callbacks.insert(dial_callback);
        for (int engine : {1, 2, 3})
            for (bool lit : {false, true}) {
                SCOPED_TRACE(std::string(dial_names[dial]) + " engine " + std::to_string(engine) + (lit ? " lit" : ""));
                const Needle* n = needle(dial, engine, lit);
                // Pivot and tip are pixels within the needle's own bitmap, not on the background;
                // the background pivots are checked as element positions above.
                const Point pivot = dial == epr ? Point{3, 3} : Point{13, 13};
                const Point tip = dial == epr ? Point{49, 3} : Point{51, 13};
                EXPECT_EQ(n->header.pivot.x, pivot.x);
                EXPECT_EQ(n->header.pivot.y, pivot.y);
                EXPECT_EQ(n->tip.x, tip.x);
                EXPECT_EQ(n->tip.y, tip.y);
                EXPECT_EQ(n->max_turn, 1);
                EXPECT_EQ(n->callback, dial_callback) << "one callback serves all six needles of a dial";
                const std::vector<Calibration>& rows = calibrations[dial];
                // The counts must agree before the loop below indexes the module's table by the
                // expected rows.
                ASSERT_EQ(n->entry_count, rows.size());
                ASSERT_NE(n->table, nullptr);
                // insert() reports false in second when the pointer is already in the set, so a
                // table shared by a normal needle and its lit twin fails here.
                EXPECT_TRUE(tables.insert(n->table).second) << "every needle has a table of its own";
                for (std::size_t i = 0; i < rows.size(); ++i) {
                    EXPECT_EQ(n->table[i].value, rows[i].value);
                    EXPECT_EQ(n->table[i].point.x, rows[i].point[engine - 1].x);
                    EXPECT_EQ(n->table[i].point.y, rows[i].point[engine - 1].y);
                }
            }
    }
    // Two dials with a common callback would leave fewer than five entries in the set, even though
    // each dial passed the check inside the loop.
    EXPECT_EQ(callbacks.size(), 5u) << "five needle callbacks in all";
}

TEST_F(EngineCluster, ReadoutRecords) {
    std::set<StringCallback> callbacks;
    for (int engine : {1, 2, 3}) {
        SCOPED_TRACE(engine);
        const StringElement* s = readout(engine);
        EXPECT_EQ(s->header.pivot.x, 0);
        EXPECT_EQ(s->box.width, 37);
        EXPECT_EQ(s->box.height, 16);
        EXPECT_EQ(s->text_colour, 0xE3E3E3u);
        EXPECT_EQ(s->background_colour, 0x080808u);
        EXPECT_EQ(s->highlight_colour, 0x5C5C5Cu);
        // The initializer fills the rest of the 32 bytes with zeros and the comparison covers all
        // of them, so leftover bytes after the name would fail as well.
        char font[32] = "Arial Bold";
        EXPECT_EQ(std::memcmp(s->font_name, font, sizeof font), 0) << "NUL-padded face name";
        EXPECT_EQ(s->font_weight, 400u);
        EXPECT_EQ(s->charset, 1u);
        EXPECT_EQ(s->format_flags, 0x25u);
        EXPECT_EQ(s->char_count, 4u);
        ASSERT_NE(s->callback, nullptr);
        callbacks.insert(s->callback);
    }
    EXPECT_EQ(callbacks.size(), 3u) << "each readout fills its own buffer, so each has its own callback";
}

// With neither a token nor a callback the icon has no input of its own. Whether it shows is
// decided by the module, from the reverser variables it refreshes on update.
TEST_F(EngineCluster, ReverserLightsAreSingleImageIconsWithoutSource) {
    for (int engine : {1, 2, 3}) {
        const auto* icon = reinterpret_cast<const Icon*>(at(reverser_number(engine)));
        EXPECT_EQ(icon->image_count, 1u);
        EXPECT_EQ(icon->source.token, 0u);
        EXPECT_EQ(icon->callback, nullptr);
    }
}

// ---- Needle callbacks ----------------------------------------------------------

TEST_F(EngineCluster, NeedleCallbacksOnEdgeCases) {
    // EPR is 1.05 + (raw - 10281) * 0.00016085127, held between 1.0 and 2.4: raw 14000 gives 1.05
    // + 3719 * 0.00016085127 = 1.6482059, while 9000 would give 0.844 and is held at 1.0. N2 is
    // raw / 17623 held between 0 and 1, so 8811.5 gives 0.5. Fuel flow is the raw value held
    // between 0 and 5000.
    struct Case {
        Dial dial;
        double raw;
        // N1 squares the raw value, so its sign is lost: 16384 and -16384 both give 268435456 /
        // 17202.15 = 15604.76, and -inf ends at the top stop. EGT is raw / 2 + 4095 except at
        // zero: 24576 gives 12288 + 4095 = 16383. It has no stop, so 30000 gives 19095. NaN passes
        // through on each dial.
        double expected;
        // A tolerance is given only where the expected figure is a rounded decimal. Held values,
        // infinities and NaN are compared exactly through same().
        double tolerance = 0;  // 0: exactly
    } cases[] = {
        {epr, 10281, 1.05},  {epr, 18989, 2.4},  {epr, 9000, 1.0},   {epr, 0, 1.0},
        {epr, 14000, 1.6482059, 1e-7},            {epr, 18674, 2.4},
        // The rest and the stop: 9970 is still held at 1.0, 9971 moves; 18673
        // is still below the stop, 18674 is held at 2.4.
        {epr, 9970, 1.0},    {epr, 9971, 1.0001361049, 1e-9},
        {epr, 18673, 2.3998638951, 1e-9},
        {epr, inf, 2.4},     {epr, -inf, 1.0},   {epr, 1e300, 2.4},  {epr, -1e300, 1.0}, {epr, nan, nan},

        {n1, 16384, 15604.76, 0.005},            {n1, 17259, 17315.0}, {n1, -16384, 15604.76, 0.005},
        {n1, 0, 0.0},        {n1, inf, 17315.0}, {n1, -inf, 17315.0},  {n1, 1e300, 17315.0},
        {n1, -1e300, 17315.0},                   {n1, nan, nan},

        {egt, 0, 0.0},       {egt, 2, 4096.0},   {egt, 24576, 16383.0}, {egt, 30000, 19095.0},
        {egt, -2, 4094.0},   {egt, inf, inf},    {egt, -inf, -inf},     {egt, 1e300, 5e299},  {egt, nan, nan},

        {n2, 17623, 1.0},    {n2, 20000, 1.0},   {n2, 8811.5, 0.5},  {n2, 0, 0.0},  {n2, -5, 0.0},
        {n2, inf, 1.0},      {n2, -inf, 0.0},    {n2, 1e300, 1.0},   {n2, nan, nan},

        {fuel_flow, 6000, 5000.0}, {fuel_flow, -1, 0.0},     {fuel_flow, 4999, 4999.0},
        {fuel_flow, 5000, 5000.0}, {fuel_flow, 0, 0.0},      {fuel_flow, inf, 5000.0},
        {fuel_flow, -inf, 0.0},    {fuel_flow, -1e300, 0.0}, {fuel_flow, nan, nan},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(dial_names[c.dial]) + " raw " + std::to_string(c.raw));
        // All three engines get the same raw value, so one expected figure serves the dial's six
        // needles.
        for (int engine : {1, 2, 3}) host.set(engine_tokens[engine - 1].of[c.dial], c.raw);
        host.update(m);
        for (int engine : {1, 2, 3})
            for (bool lit : {false, true}) {
                SCOPED_TRACE("engine " + std::to_string(engine) + (lit ? " lit" : ""));
                const Needle* n = needle(c.dial, engine, lit);
                // Two places are checked: the value the host holds for the element, and the source
                // value inside the needle's own record.
                const double value = host.state(&n->header)->value;
                if (c.tolerance > 0)
                    EXPECT_NEAR(value, c.expected, c.tolerance);
                else
                    EXPECT_TRUE(same(value, c.expected)) << value;
                EXPECT_TRUE(same(n->source.value, value)) << "the result is written back: " << n->source.value;
            }
    }
}

TEST_F(EngineCluster, StoppedEngineLeavesTheEgtVariableAsItIs) {
    // Exactly zero, of either sign, is returned unchanged and not rewritten.
    host.set(0x90, -0.0);
    host.update(m);
    const Needle* n = needle(egt, 1, false);
    // The running formula would give 4095 here, and storing a literal 0.0 would lose the sign.
    // Only the sign bit shows the difference, since -0.0 == 0.0.
    EXPECT_TRUE(std::signbit(n->source.value));
    EXPECT_TRUE(std::signbit(host.state(&n->header)->value));
}

TEST_F(EngineCluster, EachNeedleReadsItsOwnEnginesToken) {
    for (Dial dial : all_dials)
        for (int engine : {1, 2, 3}) host.set(engine_tokens[engine - 1].of[dial], 0.0);
    // Raw values that give three different readings on every dial.
    const double raw[5][3] = {
        /* fuel flow */ {1000, 2000, 3000},
        /* N2 */ {4405.75, 8811.5, 13217.25},
        /* EGT */ {2, 4, 6},
        /* N1 */ {100, 200, 300},
        /* EPR */ {12000, 14000, 16000},
    };
    // The values rise from engine 1 to 3 and stay clear of the stops, where different inputs would
    // read alike. N2, for example, reads 0.25, 0.5 and 0.75, and EGT 4096, 4097 and 4098.
    for (Dial dial : all_dials)
        for (int engine : {1, 2, 3}) host.set(engine_tokens[engine - 1].of[dial], raw[dial][engine - 1]);
    host.update(m);
    for (Dial dial : all_dials) {
        double readings[3];
        for (int engine : {1, 2, 3}) {
            readings[engine - 1] = host.state(&needle(dial, engine, false)->header)->value;
            EXPECT_EQ(host.state(&needle(dial, engine, true)->header)->value, readings[engine - 1]);
        }
        // Strictly rising readings leave no room for two engines to be swapped or to share a
        // token.
        EXPECT_LT(readings[0], readings[1]) << dial_names[dial];
        EXPECT_LT(readings[1], readings[2]) << dial_names[dial];
    }
}

// ---- EPR readouts ----------------------------------------------------------------

TEST_F(EngineCluster, ReadoutShowsFourCharactersOfTheUnlimitedRatio) {
    // The text is the ratio in six decimals cut to four characters, not rounded: raw 14000 is
    // 1.648206 and shows "1.64", where two rounded decimals would show 1.65. The needle's stops do
    // not apply: 9000 shows "0.84" and 18989 "2.45". A huge value shows just its leading digits,
    // so 1.6085e296 becomes "1608".
    struct Case {
        double raw;
        const char* text;
        double value;
    } cases[] = {
        {10281, "1.05", 1.05},
        // 1.0499950: six decimals are "1.049995", cut to "1.04"; rounded to
        // five the digits would carry to "1.05000".
        {10280.969, "1.04", 1.0499950136},
        {0, "-0.6", -0.6037119525},
        {18989, "2.45", 2.4506928978},
        {9000, "0.84", 0.8439495174},
        {14000, "1.64", 1.6482058896},
        {30000, "4.22", 4.2218262806},
        {1e300, "1608", 1.6085127443702055e296},
        {-1e300, "-160", -1.6085127443702055e296},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        for (int engine : {1, 2, 3}) host.set(engine_tokens[engine - 1].of[epr], c.raw);
        host.update(m);
        for (int engine : {1, 2, 3}) {
            SCOPED_TRACE(engine);
            const bench::ElementState* st = host.state(&readout(engine)->header);
            EXPECT_EQ(st->text, c.text);
            // The tolerance is relative because the expected values run from below 1 to about
            // 1e296, where a fixed margin would be meaningless.
            EXPECT_NEAR(st->value, c.value, std::fabs(c.value) * 1e-9) << "the callback returns what it shows";
        }
    }
}

TEST_F(EngineCluster, ReadoutsFollowTheirOwnEngines) {
    // 0x8E, 0xB1 and 0xD4 are the EPR tokens of engines 1, 2 and 3. Three different texts make any
    // mix-up of buffers or tokens visible.
    host.set(0x8E, 10281);
    host.set(0xB1, 0);
    host.set(0xD4, 18989);
    host.update(m);
    EXPECT_EQ(host.state(&readout(1)->header)->text, "1.05");
    EXPECT_EQ(host.state(&readout(2)->header)->text, "-0.6");
    EXPECT_EQ(host.state(&readout(3)->header)->text, "2.45");
}

TEST_F(EngineCluster, ReadoutOfNonFiniteValuesSaysSo) {
    struct Case {
        // The text is searched, not compared, because a formatted NaN may carry a sign or a
        // suffix: "-nan(ind)" cut to four characters still contains "nan". "-inf" needs all four
        // characters, so there the sign must survive.
        double raw;
        const char* contains;
    } cases[] = {{inf, "inf"}, {-inf, "-inf"}, {nan, "nan"}, {-nan, "nan"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw);
        host.set(0x8E, c.raw);
        host.update(m);
        // A copy, so lowercasing it leaves the host's own text alone.
        std::string text = host.state(&readout(1)->header)->text;
        EXPECT_LE(text.size(), 4u);
        // std::tolower is undefined for negative values other than EOF, and plain char may be
        // signed, hence the cast to unsigned char.
        for (char& ch : text) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        EXPECT_NE(text.find(c.contains), std::string::npos) << text;
    }
}

TEST_F(EngineCluster, ReadoutNeverWritesPastCharacterCountAndTerminator) {
    // A host buffer of exactly five bytes, with guard bytes after it that
    // must survive every value.
    StringElement* s = readout(1);
    char* host_buffer = s->text;
    // Five bytes are the callback's allowance, four characters and the terminator; the other 27
    // are the guard.
    char buffer[32];
    s->text = buffer;
    const double values[] = {0,     -0.0,   1e300,  -1e300, inf,    -inf, nan, 1e-300, -1e-300,
                             1e10,  -1e10,  9.9999999e6,    std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min()};
    for (double raw : values) {
        SCOPED_TRACE(raw);
        // Refilling for every value keeps a terminator or a stray byte from the previous round
        // from deciding this one.
        std::memset(buffer, '#', sizeof buffer);
        host.set(0x8E, raw);
        host.update(m);
        EXPECT_NE(std::memchr(buffer, '\0', 5), nullptr) << "terminated within five bytes";
        for (std::size_t i = 5; i < sizeof buffer; ++i) ASSERT_EQ(buffer[i], '#') << "byte " << i << " written";
    }
    // The record lives on with the fixture's bench after this function returns, so it must not
    // keep pointing at the local array.
    s->text = host_buffer;
}

// ---- Reverser lights -------------------------------------------------------------

TEST_F(EngineCluster, ReverserLightsFollowTheirOwnEngines) {
    // A light shows only for a value strictly below zero. 0.0, -0.0 and NaN all fail that
    // comparison and leave it hidden, while -0.01 and -inf show it.
    struct Case {
        double values[3];
        bool shown[3];
    } cases[] = {
        {{-0.01, 0.0, 5.0}, {true, false, false}},
        {{0.0, -0.01, 0.0}, {false, true, false}},
        {{1.0, 1.0, -1e300}, {false, false, true}},
        {{-inf, nan, -0.0}, {true, false, false}},
        {{inf, -1.0, -2.0}, {false, true, true}},
        {{0.0, 0.0, 0.0}, {false, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.values[0]) + ", " + std::to_string(c.values[1]) + ", " +
                     std::to_string(c.values[2]));
        for (int engine : {1, 2, 3}) host.set(engine_tokens[engine - 1].reverser, c.values[engine - 1]);
        host.frame();
        for (int engine : {1, 2, 3}) EXPECT_EQ(shown(reverser_number(engine)), c.shown[engine - 1]) << engine;
    }
}

// ---- Lighting ----------------------------------------------------------------------

TEST_F(EngineCluster, LightIsReadThroughThePointerOnEveryUpdate) {
    // Going back to 0 after each lit value shows that the switch works both ways, and 2 shows that
    // any nonzero value, not just 1, counts as lit.
    const u32 sequence[] = {0, 1, 0, 2, 0};
    for (u32 value : sequence) {
        light = value;
        host.frame();
        // Element 2 stands for the normal needles and the overlay for the lit set; the full sets
        // are checked by the Lighting contract at the end.
        EXPECT_EQ(shown(2), value == 0) << value;
        EXPECT_EQ(shown(lit_overlay_number), value != 0) << value;
    }
}

TEST_F(EngineCluster, EverythingIsVisibleUntilTheFirstUpdate) {
    // SetUp has started the host but run no update, so the authored flags still stand and the
    // normal and lit sets are visible together.
    for (ElementHeader* e : elements_of(m)) EXPECT_FALSE(is_hidden(*e));
    host.frame();
    EXPECT_TRUE(shown(2));
    EXPECT_FALSE(shown(lit_overlay_number));
}

// ---- Routines ------------------------------------------------------------------------

TEST(EngineRoutines, MakeExactlyTheirHostCallsInOrder) {
    // The fixture is not used because its SetUp would already have started the host, and the
    // install and initialize calls have to be recorded here as they happen.
    Bench bench{{"zanth_engine"}};
    Module& m = bench[0];
    Host& host = bench.host;
    ElementHeader* root = m.root();
    // The gauge header holds the address of a pointer to the first element, not the element's own
    // address, hence the extra dereference.
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m.gauge->root));

    // Install: the element list, then the reverser variables, engine 1 first.
    std::vector<ServiceCall> install = calls_of(m, [&] { host.install(m); });
    ASSERT_EQ(install.size(), 4u);
    EXPECT_EQ(install[0], install_elements(root, m.resource_handle));
    const ModuleVar* reversers[3];
    const u32 reverser_tokens[] = {0x80, 0xA3, 0xC6};
    for (int i = 0; i < 3; ++i) {
        // The slot is asserted first, since the argument is a ModuleVar address only if this
        // really is a bind call. The addresses are kept to check the initialize and update calls
        // against.
        ASSERT_EQ(install[1 + i].slot, service::bind_module_var);
        reversers[i] = reinterpret_cast<const ModuleVar*>(install[1 + i].args.at(0));
        EXPECT_EQ(reversers[i]->token, reverser_tokens[i]);
    }

    // Initialize: the element list, then "Light" into a variable of its own.
    std::vector<ServiceCall> initialize = calls_of(m, [&] { host.initialize(m); });
    ASSERT_EQ(initialize.size(), 2u);
    EXPECT_EQ(initialize[0], initialize_elements(root));
    ASSERT_EQ(initialize[1].slot, service::bind_named);
    EXPECT_EQ(initialize[1].name, "Light");
    const auto* lighting = reinterpret_cast<const ModuleVar*>(initialize[1].args.at(0));
    // This variable is bound by name, so its token stays 0; the reverser variables carry real
    // ones.
    EXPECT_EQ(lighting->token, 0u);
    for (const ModuleVar* r : reversers) EXPECT_NE(lighting, r);

    // Update: the element list first, then the three reversers refreshed in
    // turn; "Light" is read through its pointer, never refreshed.
    std::vector<ServiceCall> update_expected = {update_elements(root), refresh_module_var(reversers[0]),
                                                refresh_module_var(reversers[1]), refresh_module_var(reversers[2])};
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);
    // The second update must match the first, so no call may be made just once.
    EXPECT_EQ(calls_of(m, [&] { host.update(m); }), update_expected);

    EXPECT_EQ(calls_of(m, [&] { host.query(m); }), std::vector<ServiceCall>{query_elements(root)});
    // The 7 is an arbitrary argument that has to reach the element list unchanged.
    EXPECT_EQ(calls_of(m, [&] { host.generate(m, 7); }), std::vector<ServiceCall>{generate_elements(root, 7)});
    EXPECT_EQ(calls_of(m, [&] { host.draw(m); }), std::vector<ServiceCall>{draw_elements(root)});

    // Kill: the element list only; no mouse list, no named variable of its own.
    EXPECT_EQ(calls_of(m, [&] { host.kill(m); }), std::vector<ServiceCall>{kill_elements(root)});
    EXPECT_EQ(host.mouse(m), nullptr);
    // The streamed message is evaluated only when the expectation fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(host.problems().empty()) << host.problems().front();
}

TEST(EngineRoutines, ReinstalledClusterWorksAgain) {
    u32 light = 0;
    Bench bench{{"zanth_engine"}};
    Module& m = bench[0];
    bench.host.register_named("Light", &light);
    bench.host.start();
    // The same loaded module is killed and brought back without being reloaded, so whatever its
    // records and variables kept from the first run is still there when it installs again.
    bench.host.kill(m);
    bench.host.install(m);
    bench.host.initialize(m);
    bench.host.set(0x8E, 10281);
    bench.host.set(0x80, -1);
    bench.host.frame();
    const std::vector<ElementHeader*> elements = elements_of(m);
    EXPECT_EQ(bench.host.state(elements.at(readout_number(1) - 1))->text, "1.05");
    EXPECT_FALSE(is_hidden(*elements.at(reverser_number(1) - 1)));
    // Index 1 is element 2, a normal needle, which must show because light is 0.
    EXPECT_FALSE(is_hidden(*elements.at(1)));
}

// ---- Artwork and the shipped module ------------------------------------------------

// The direction, clockwise from straight up, from a pivot to a point, both
// taken at pixel centres as the artwork lays its marks.
// The brightest pixel within one pixel of (x, y), as max(r, g, b) and its red.
art::Rgb brightest_near(const art::Image& image, double x, double y) {
    art::Rgb best{};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            // Pixel centres lie at half coordinates, so floor() gives the pixel that contains the
            // point. The neighbours on each side absorb rounding and antialiasing.
            const art::Rgb& p = image.at(int(std::floor(x)) + dx, int(std::floor(y)) + dy);
            // Brightness is the largest channel, so an amber mark counts as bright even with
            // little blue. On a tie the first pixel found is kept.
            if (std::max({p.r, p.g, p.b}) > std::max({best.r, best.g, best.b})) best = p;
        }
    return best;
}

TEST(EngineArtwork, EveryNamedMarkLiesUnderItsNeedlesTip) {
    // The marks the dials name: every table point but EPR 2.4, which lies
    // beyond the scale's 2.2 mark; 2.2 lies 1.2/1.4 of the turn from 1.0.
    Bench bench{{"zanth_engine"}};
    Module& m = bench[0];
    const art::DecodedBitmap* day = m.bitmap(0x1000);
    const art::DecodedBitmap* lit = m.bitmap(0x1003);
    ASSERT_NE(day, nullptr);
    ASSERT_NE(lit, nullptr);
    for (Dial dial : all_dials)
        for (int engine : {1, 2, 3}) {
            const Point pivot = pivots[dial][engine - 1];
            // The distance from pivot to tip in the needle bitmaps: 49 - 3 = 46 for EPR and 51 -
            // 13 = 38 for the others.
            const double reach = dial == epr ? 46 : 38;
            std::vector<std::pair<std::string, double>> marks;
            const std::vector<Calibration>& rows = calibrations[dial];
            for (const Calibration& row : rows)
                marks.emplace_back(std::to_string(row.value), direction_deg(pivot, row.point[engine - 1]));
            if (dial == epr) {
                const double from = marks[0].second, to = marks[1].second;
                // Adding 360 before fmod keeps the clockwise turn positive when the scale passes
                // straight up. For engine 1 the rows point to about 120.8 and 328.8 degrees, a
                // turn of 208.1; 1.2 / 1.4 of it is 178.4, which puts the 2.2 mark at about 299.1
                // degrees.
                marks[1] = {"2.2", from + std::fmod(to - from + 360.0, 360.0) * 1.2 / 1.4};
            }
            for (const auto& [name, angle] : marks) {
                SCOPED_TRACE(std::string(dial_names[dial]) + " engine " + std::to_string(engine) + " mark " + name);
                // The angle runs clockwise from straight up and y grows downwards, so sine moves x
                // and cosine is subtracted from y. The 0.5 starts the line at the pivot pixel's
                // centre.
                const double x = pivot.x + 0.5 + reach * std::sin(angle * std::numbers::pi / 180);
                const double y = pivot.y + 0.5 - reach * std::cos(angle * std::numbers::pi / 180);
                const art::Rgb white = brightest_near(day->image, x, y);
                // The smallest channel has to be bright, which rules out a coloured pixel that is
                // strong in one channel only.
                EXPECT_GT(std::min({white.r, white.g, white.b}), 180) << "a white mark by day";
                // The overlay's top-left corner lies at (13, 43) on the background, so the same
                // point is found there after subtracting that.
                const art::Rgb warm = brightest_near(lit->image, x - 13, y - 43);
                EXPECT_GT(warm.r, 180) << "a warm mark when lit";
                EXPECT_LT(warm.b, warm.r / 2) << "a warm mark when lit";
            }
        }
}

TEST(EngineArtwork, ExactBlackOnlyWhereItIsSeenThrough) {
    Bench bench{{"zanth_engine"}};
    Module& m = bench[0];
    // The background is drawn opaque (flags 0): no exact black anywhere.
    const art::DecodedBitmap* day = m.bitmap(0x1000);
    ASSERT_NE(day, nullptr);
    // ASSERT stops at the first black pixel; EXPECT could report up to 360 * 603 = 217080 of them.
    for (const art::Rgb& p : day->image.pixels) ASSERT_NE(p, art::exact_black);
    // The overlay is transparent around the dials and opaque on them.
    const art::DecodedBitmap* lit = m.bitmap(0x1003);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->image.at(0, 0), art::exact_black);
    // The last pixel of the 332 by 556 overlay, opposite the corner checked above.
    EXPECT_EQ(lit->image.at(331, 555), art::exact_black);
    for (Dial dial : all_dials)
        for (int engine : {1, 2, 3}) {
            const Point p = pivots[dial][engine - 1];
            // Thirty pixels each way from the pivot falls well inside the face's radius of 48.5,
            // so all four points must be opaque.
            for (int d : {-30, 30}) {
                EXPECT_NE(lit->image.at(p.x - 13 + d, p.y - 43), art::exact_black);
                EXPECT_NE(lit->image.at(p.x - 13, p.y - 43 + d), art::exact_black);
            }
        }
}

TEST(EngineBinary, ShippedModule) {
    check_shipped_module("zanth_engine");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(EngineBinary, CarriesTheDescribedBitmaps) {
    // Each entry is id, width, height and bit depth. Changing a bitmap's size in the module means
    // changing it here as well.
    expect_bitmaps("zanth_engine", {{0x1000, 360, 603, 8}, {0x1003, 332, 556, 8}, {0x2000, 52, 27, 8}, {0x3000, 50, 6, 8}, {0x4000, 64, 27, 8}});
}

// ---- What every gauge shares ------------------------------------------------------

TEST(EngineContracts, GaugeHeader) {
    Bench bench{{"zanth_engine"}};
    expect_gauge_header(bench[0], {.name = "ZANTH_engine", .size_value = 192, .background_flags = 0x0});
}

// The fifteen needles by day; the overlay and their fifteen lit copies by
// night; the readouts and the reverser lights (engine 2 in reverse) alike.
TEST(EngineContracts, Lighting) {
    std::vector<int> normal_set, lit_set;
    // Elements 2 to 16 are the normal needles, and 17 to 32 the overlay with the lit needles. The
    // background and elements 33 to 38 are in neither set, as lighting does not switch them.
    for (int n = 2; n <= 16; ++n) normal_set.push_back(n);
    for (int n = 17; n <= 32; ++n) lit_set.push_back(n);
    // 0xA3 is engine 2's reverser token, and a negative value shows its light, element 37, so the
    // lighting check runs with one of the lights on.
    expect_lighting({.module = "zanth_engine",
                     .rule = LightRule::reader,
                     .normal_set = normal_set,
                     .lit_set = lit_set,
                     .setup = [](Host& host) { host.set(0xA3, -1.0); }});
}

}  // namespace
