// The fuel panel, driven through the bench as the simulator drives it.
// Elements are counted in drawing order: 0 the background, 1 to 3 the
// quantity needles of tanks 1 to 3, then the 25 icons in the order of the
// panel's icon numbers (icon k is element k + 3). Mouse areas are counted
// as the panel numbers them, 1 to 17.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "contracts.h"
#include "support.h"

namespace {

using namespace test;

// Loads the zanth_fuel module into a bench, drives it through host variables and mouse clicks, and
// compares what follows with tables written out here. A click changes a state word at once, but
// needles, icons and key events show it from the next update on, so the tests click or set
// variables, then update, then compare. FuelPanel gives each of its tests a newly loaded panel and
// checks in TearDown that the host reported no problems. The contract and artwork tests stand
// outside that fixture; the artwork tests load a bench of their own and examine pixels of the
// decoded bitmaps.
constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// ---- The panel's tables, as the panel is described ----------------------------

constexpr Point needle_pivots[3] = {{110, 245}, {301, 202}, {535, 244}};

// One row of a needle's table: the value and, per tank, a point in gauge pixels towards which the
// needle turns for it. The artwork tests use the point's direction from the pivot and not its
// distance. The column is the tank number less one.
struct Calibration {
    double value;
    Point point[3];  // tanks 1, 2, 3
};
// The rows rise in value and run clockwise round the dial. For tank 1, with its pivot at (110,
// 245), the directions are about 210, 270, 330, 29 and 90 degrees from straight up. The half-mark
// check relies on neighbouring rows following each other this way.
constexpr Calibration calibration[] = {
    {0.0, {{88, 283}, {279, 241}, {513, 283}}},
    {0.25, {{65, 245}, {256, 202}, {490, 244}}},
    {0.5, {{88, 207}, {279, 163}, {513, 205}}},
    {0.75, {{132, 206}, {323, 163}, {557, 205}}},
    {1.0, {{154, 245}, {345, 202}, {579, 243}}},
};

// Dividend and divisor tokens of tanks 1, 2, 3.
struct TankTokens {
    u32 dividend, divisor;
};
// The tokens follow no pattern from tank to tank: the dividends run 0x130, 0x131, 0x12F. They have
// to be looked up here and cannot be worked out from a tank number.
constexpr TankTokens tank_tokens[3] = {{0x130, 0x124}, {0x131, 0x122}, {0x12F, 0x12A}};

// What an icon's element must hold: the id of its image 0, its place on the panel and its image
// flags, compared as a whole word. Image 1 of an icon has the id of image 0 plus 3.
struct IconRow {
    s32 bitmap;
    Point at;
    u32 flags;
};
// Icons 1 to 25.
constexpr IconRow icon_rows[25] = {
    {0x3000, {41, 39}, 0x3},   {0x4000, {26, 100}, 0x7},  {0x3000, {120, 39}, 0x3},  {0x4000, {117, 100}, 0x7},
    {0x3000, {256, 38}, 0x3},  {0x4000, {192, 41}, 0x7},  {0x3000, {333, 38}, 0x3},  {0x4000, {375, 41}, 0x7},
    {0x3000, {204, 188}, 0x3}, {0x4000, {194, 273}, 0x7}, {0x3000, {385, 188}, 0x3}, {0x4000, {372, 273}, 0x7},
    {0x3000, {466, 38}, 0x3},  {0x4000, {450, 100}, 0x7}, {0x3000, {545, 37}, 0x3},  {0x4000, {543, 100}, 0x7},
    {0x5000, {6, 370}, 0x3},   {0x5000, {210, 369}, 0x3}, {0x5000, {431, 369}, 0x3},
    {0x7000, {84, 386}, 0x3},  {0x6000, {129, 384}, 0x7}, {0x7000, {288, 385}, 0x3}, {0x6000, {333, 383}, 0x7},
    {0x7000, {508, 385}, 0x3}, {0x6000, {554, 383}, 0x7},
};

// Mouse areas 1 to 17.
constexpr Box areas[17] = {
    {14, 181, 43, 43},  {279, 268, 43, 43}, {440, 181, 43, 43},                                    // test 1-3
    {19, 24, 51, 59},   {98, 24, 51, 59},   {235, 23, 51, 59},  {311, 23, 51, 59},                 // 1A 1B 2A 2B
    {184, 171, 51, 59}, {363, 171, 51, 59}, {445, 23, 51, 59},  {523, 23, 51, 59},                 // 2C 2D 3A 3B
    {8, 369, 55, 55},   {211, 370, 55, 55}, {431, 369, 55, 55},                                    // knobs 1-3
    {75, 375, 45, 45},  {280, 375, 45, 45}, {500, 375, 45, 45},                                    // valves 1-3
};

// Areas by what they work.
enum Area : int {
    // Numbering starts at 1 so that an enumerator equals the record a click reports and the row in
    // states, while areas counts from 0 and needs one less. Tests loop from test1 to valve3 and
    // compute test1 + tank - 1, so the order must stay that of the areas.
    test1 = 1, test2, test3,
    pump1a, pump1b, pump2a, pump2b, pump2c, pump2d, pump3a, pump3b,
    knob1, knob2, knob3,
    valve1, valve2, valve3,
};

// The state word each area toggles, as the icons show it: the icons of
// that state (none for the test buttons), and its initial value.
struct StateRow {
    // Icon numbers count from 1. A pump or valve state has two icons, its switch and its light,
    // and both take the same value.
    std::vector<int> icons;
    double initial;
};
// Row 0 is a filler so that an area number indexes the table directly. Pumps and test buttons
// start at 0, knobs and valves at 1, so a first click turns a pump to 1 but a knob to 0.
const StateRow states[18] = {
    {},
    {{}, 0}, {{}, 0}, {{}, 0},
    {{1, 2}, 0}, {{3, 4}, 0}, {{5, 6}, 0}, {{7, 8}, 0}, {{9, 10}, 0}, {{11, 12}, 0}, {{13, 14}, 0}, {{15, 16}, 0},
    {{17}, 1}, {{18}, 1}, {{19}, 1},
    {{20, 21}, 1}, {{22, 23}, 1}, {{24, 25}, 1},
};

// Halving rounds down, which gives the middle pixel of an odd size: area 1 starts at x 14 and is
// 43 wide, so the click falls at 14 + 21 = 35.
std::pair<int, int> centre_of(Area area) {
    const Box& b = areas[area - 1];
    return {b.x + b.width / 2, b.y + b.height / 2};
}

// Plain == is false between two nans, so that pair is accepted separately. Zero and minus zero
// count as the same, as == has it.
bool same(double a, double b) { return (std::isnan(a) && std::isnan(b)) || a == b; }

// Holds one bench with the panel loaded and offers access by tank and icon number, both counted
// from 1. The helpers read through to the current bench, so pointers taken from them must not be
// kept across start().
struct FuelPanel : ::testing::Test {
    std::unique_ptr<Bench> bench;

    void SetUp() override { start(); }
    // Loads the panel afresh, its state words at their initial values.
    void start() {
        // The old bench is destroyed before the new one is built. Assigning the new one straight
        // away would construct it while the old one was still alive.
        bench.reset();
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_fuel"},
                                        bench::HostOptions{}, without_aircraft);
        host().start();
    }
    Host& host() { return bench->host; }
    Module& m() { return (*bench)[0]; }
    // The checked at() refuses a wrong index instead of returning a stray pointer; a negative one
    // becomes a huge size_t and is refused too.
    ElementHeader* at(int index) { return elements_of(m()).at(static_cast<std::size_t>(index)); }
    // Tanks 1 to 3 are elements 1 to 3 because the background is element 0. The cast relies on the
    // header standing first in a Needle and on the caller passing a tank number, since another
    // index would name an icon or the background.
    Needle* needle(int tank) { return reinterpret_cast<Needle*>(at(tank)); }
    Icon* icon(int number) { return reinterpret_cast<Icon*>(at(number + 3)); }
    // The value the host holds for the needle: the fraction of a full tank, from 0 to 1, and not
    // an angle.
    double reading(int tank) { return host().state(&needle(tank)->header)->value; }
    // The value the host holds for the icon, which is the number of the image it shows, 0 or 1.
    double picture(int icon_number) { return host().state(&icon(icon_number)->header)->value; }
    // The result counts from 0, so icon n is found at n - 1.
    std::vector<double> pictures() {
        std::vector<double> all;
        for (int i = 1; i <= 25; ++i) all.push_back(picture(i));
        return all;
    }
    // Clicks the middle of an area and checks that the host found that very area there. A failed
    // ASSERT leaves this helper but not the calling test, which runs on with the click not having
    // landed as meant.
    void click(Area area) {
        const auto [x, y] = centre_of(area);
        ASSERT_EQ(host().click(m(), x, y).record, static_cast<int>(area));
    }
    // Changes the host's variables and nothing else; the needle shows the new quotient after
    // settle().
    void set_tank(int tank, double dividend, double divisor) {
        host().set(tank_tokens[tank - 1].dividend, dividend);
        host().set(tank_tokens[tank - 1].divisor, divisor);
    }
    // The needles read the variables the previous update refreshed: two
    // updates bring a new value onto the dial.
    void settle() {
        // An update works the elements first and refreshes the variables after them. The first
        // call therefore fetches the new values while the needles still use the old ones, and the
        // second puts them on the dial.
        host().update(m());
        host().update(m());
    }
    // The five events of one update.
    std::vector<u32> events_of_one_update() {
        // Events of earlier updates are dropped first, so the ids returned belong to this update
        // alone. They keep the order in which they were sent, and the callers compare that order
        // too.
        host().clear_key_events();
        host().update(m());
        std::vector<u32> ids;
        for (const bench::KeyEvent& e : host().key_events()) {
            EXPECT_EQ(e.value, 0u);
            EXPECT_FALSE(e.by_click);
            ids.push_back(e.id);
        }
        return ids;
    }
    // The message after << is built just when the check fails, so front() is not reached while the
    // list is empty.
    void TearDown() override { EXPECT_TRUE(host().problems().empty()) << host().problems().front(); }
};

// ---- Records ------------------------------------------------------------------

TEST_F(FuelPanel, BackgroundHoldsTheNeedlesAndIconsInTableOrder) {
    const std::vector<ElementHeader*> elements = elements_of(m());
    // The count is asserted before the loops because they index up to 28: the background, 3
    // needles and 25 icons. A shorter list would otherwise be read past its end.
    ASSERT_EQ(elements.size(), 29u);
    ElementHeader* root = elements[0];
    ASSERT_NE(root->children, nullptr);
    // The background's children are a pointer list closed by a null entry: places 0 to 27 hold
    // elements 1 to 28 in order, and place 28 must be null.
    for (std::size_t i = 0; i < 28; ++i) EXPECT_EQ(root->children[i], elements[i + 1]) << "child " << i;
    EXPECT_EQ(root->children[28], nullptr);

    // Taken from the first needle and compared by address with the other two in the loop, so equal
    // but separate lists would fail. It holds a record with key 1 followed by one with key 0.
    const FailureRecord* quantity_failures = elements[1]->failures;
    ASSERT_NE(quantity_failures, nullptr);
    EXPECT_EQ(quantity_failures[0].key, 1u);
    EXPECT_EQ(quantity_failures[0].action, 0u);
    EXPECT_EQ(quantity_failures[0].spare, 0u);
    EXPECT_EQ(quantity_failures[1].key, 0u);
    EXPECT_EQ(quantity_failures[1].action, 0u);

    for (std::size_t i = 1; i < elements.size(); ++i) {
        SCOPED_TRACE("element " + std::to_string(i));
        const ElementHeader* e = elements[i];
        EXPECT_EQ(e->children, nullptr);
        EXPECT_EQ(e->owner, m().gauge);
        EXPECT_EQ(e->image_flags & hidden_bit, 0u) << "no element starts hidden";
        if (i <= 3) {
            const auto* n = reinterpret_cast<const Needle*>(e);
            EXPECT_EQ(e->type, ElementType::needle);
            EXPECT_EQ(e->bitmap_id, 0x2000);
            EXPECT_EQ(e->position.x, needle_pivots[i - 1].x);
            EXPECT_EQ(e->position.y, needle_pivots[i - 1].y);
            EXPECT_EQ(e->image_flags, 0x3u);
            EXPECT_EQ(e->failures, quantity_failures) << "one list for the three needles";
            EXPECT_EQ(e->pivot.x, 15);
            EXPECT_EQ(e->pivot.y, 2);
            EXPECT_EQ(n->tip.x, 57);
            EXPECT_EQ(n->tip.y, 2);
            EXPECT_EQ(n->max_turn, 1);
            // Token 0 together with a callback means the needle's value comes from the callback
            // and not from a variable bound to the element.
            EXPECT_EQ(n->source.token, 0u);
            EXPECT_NE(n->callback, nullptr);
            // The count and pointer are asserted because the loop below reads five rows through
            // them.
            ASSERT_EQ(n->entry_count, 5u);
            ASSERT_NE(n->table, nullptr);
            for (std::size_t row = 0; row < 5; ++row) {
                EXPECT_EQ(n->table[row].value, calibration[row].value);
                EXPECT_EQ(n->table[row].point.x, calibration[row].point[i - 1].x);
                EXPECT_EQ(n->table[row].point.y, calibration[row].point[i - 1].y);
            }
        } else {
            // Icons begin at element 4, so element i is row i - 4 of the table; element 28 is the
            // last row, 24.
            const IconRow& row = icon_rows[i - 4];
            const auto* icon = reinterpret_cast<const Icon*>(e);
            EXPECT_EQ(e->type, ElementType::icon);
            EXPECT_EQ(e->bitmap_id, row.bitmap);
            EXPECT_EQ(e->position.x, row.at.x);
            EXPECT_EQ(e->position.y, row.at.y);
            EXPECT_EQ(e->image_flags, row.flags);
            EXPECT_EQ(e->failures, nullptr);
            EXPECT_EQ(e->pivot.x, 0);
            EXPECT_EQ(e->pivot.y, 0);
            EXPECT_EQ(icon->image_count, 2u);
            EXPECT_EQ(icon->source.token, 0u);
            EXPECT_NE(icon->callback, nullptr);
        }
    }
    // Each needle has a table of its own: the host keeps its angles there.
    EXPECT_NE(needle(1)->table, needle(2)->table);
    EXPECT_NE(needle(2)->table, needle(3)->table);
}

TEST_F(FuelPanel, FreshPanelShowsItsInitialSwitchPositions) {
    host().frame();
    for (int area = test1; area <= valve3; ++area)
        for (int icon_number : states[area].icons)
            EXPECT_EQ(picture(icon_number), states[area].initial) << "icon " << icon_number;
    for (int tank : {1, 2, 3}) EXPECT_EQ(reading(tank), 0.0) << "test buttons released, tanks read nothing";
    for (ElementHeader* e : elements_of(m())) EXPECT_FALSE(is_hidden(*e));
}

// ---- Quantity needles ----------------------------------------------------------

TEST_F(FuelPanel, QuantityIsTheTanksFractionHeldToTheDial) {
    // The largest double below 1. The case built from it expects exactly this value back, so a
    // tank a hair short of full must not be rounded or snapped to 1.
    const double below_one = std::nextafter(1.0, 0.0);
    // The expected reading is the quotient held between 0 and 1, with nan read as 0. So 3300 /
    // 3000 = 1.1 gives 1, and -1500 / -3000 gives 0.5 because the sign of the quotient counts, not
    // that of the dividend. Infinity over infinity is nan and gives 0; 1e300 / 1e-300 overflows to
    // infinity and gives 1; 1e-300 / 1e300 underflows to 0.
    struct Case {
        double dividend, divisor, reading;
    } cases[] = {
        {1500, 3000, 0.5},
        {3000, 3000, 1.0},
        {3300, 3000, 1.0},
        {750, 3000, 0.25},
        {0, 3000, 0.0},
        {-0.0, 3000, 0.0},
        {-1, 3000, 0.0},
        {-1e-300, 3000, 0.0},
        {1e-300, 3000, 1e-300 / 3000},
        {3000 * below_one, 3000, below_one},
        {std::nextafter(3000.0, 4000.0), 3000, 1.0},
        // A divisor of 0: full for a quantity above 0, empty otherwise; -0
        // counts as 0.
        {1500, 0, 1.0},
        {-1500, 0, 0.0},
        {0, 0, 0.0},
        {1500, -0.0, 1.0},
        {-1500, -0.0, 0.0},
        {-0.0, -0.0, 0.0},
        // A negative divisor.
        {1500, -3000, 0.0},
        {-1500, -3000, 0.5},
        // Not a number and the infinities.
        {nan, 3000, 0.0},
        {1500, nan, 0.0},
        {nan, 0, 0.0},
        {inf, 3000, 1.0},
        {-inf, 3000, 0.0},
        {1500, inf, 0.0},
        {inf, inf, 0.0},
        {1e300, 1e-300, 1.0},
        {-1e300, 1e-300, 0.0},
        {1e-300, 1e300, 0.0},
        {1e300, 1e300, 1.0},
    };
    for (const Case& c : cases) {
        // to_string prints six decimals, so 1e-300 appears as 0.000000 in the trace. Such a case
        // has to be told apart by its place in the table.
        SCOPED_TRACE(std::to_string(c.dividend) + " / " + std::to_string(c.divisor));
        // The three tanks get the same pair, which tests the arithmetic of each callback but
        // cannot show a mix-up between tanks. The next test does that with different values.
        for (int tank : {1, 2, 3}) set_tank(tank, c.dividend, c.divisor);
        settle();
        for (int tank : {1, 2, 3}) EXPECT_TRUE(same(reading(tank), c.reading)) << "tank " << tank << ": " << reading(tank);
    }
}

TEST_F(FuelPanel, EachNeedleDividesItsOwnTanksVariables) {
    // Every token a different value: a swapped dividend or divisor shows.
    host().set(0x130, 600);
    host().set(0x124, 2400);  // 0.25
    host().set(0x131, 1500);
    host().set(0x122, 3000);  // 0.5
    host().set(0x12F, 1800);
    host().set(0x12A, 2000);  // 0.9
    settle();
    // A mix-up would show here: with the divisor of tank 3, tank 1 would read 600 / 2000 = 0.3
    // instead of 0.25. The exact comparison with 0.9 holds because one double division of 1800 by
    // 2000 rounds to the same double as the literal.
    EXPECT_EQ(reading(1), 0.25);
    EXPECT_EQ(reading(2), 0.5);
    EXPECT_EQ(reading(3), 0.9);
}

TEST_F(FuelPanel, NeedleCallbacksIgnoreTheirSourceVariable) {
    for (int tank : {1, 2, 3}) {
        set_tank(tank, 1500, 3000);
        // A nan would spoil any calculation that used it, so a reading of exactly 0.5 shows that
        // the callback works from the tank's variables alone.
        needle(tank)->source.value = nan;
    }
    settle();
    for (int tank : {1, 2, 3}) EXPECT_EQ(reading(tank), 0.5);
}

TEST_F(FuelPanel, TestButtonSendsItsNeedleToFourUntilClickedAgain) {
    for (int tank : {1, 2, 3}) set_tank(tank, 750, 3000);
    settle();
    for (int tank : {1, 2, 3}) {
        SCOPED_TRACE("tank " + std::to_string(tank));
        click(static_cast<Area>(test1 + tank - 1));
        // One update is enough here, unlike after set_tank: the callback reads the button's state
        // directly and no variable has to be refreshed first.
        host().update(m());
        for (int other : {1, 2, 3}) EXPECT_EQ(reading(other), other == tank ? 1.0 : 0.25) << "tank " << other;
        // Whatever the variables hold.
        for (double dividend : {0.0, -5.0, nan, 1e300}) {
            // With a divisor of 0, the dividends 0, -5 and nan would read empty without the
            // button, so a reading of 1 must come from the test state.
            set_tank(tank, dividend, 0);
            settle();
            EXPECT_EQ(reading(tank), 1.0);
        }
        // The quantity is put back before the button is released, so that 0.25 returns and the
        // next tank's turn again finds the other two at 0.25.
        set_tank(tank, 750, 3000);
        click(static_cast<Area>(test1 + tank - 1));
        settle();
        EXPECT_EQ(reading(tank), 0.25) << "released: the quantity again";
    }
}

// ---- Key events -----------------------------------------------------------------

TEST_F(FuelPanel, FreshPanelSendsItsFiveEventsOnEveryUpdate) {
    const std::vector<u32> fresh = {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F};
    // Nothing changes between these updates, yet the five events must go out each time: they
    // repeat the switch positions and do not wait for a change.
    for (int update = 0; update < 3; ++update) EXPECT_EQ(events_of_one_update(), fresh) << "update " << update;
    host().clear_key_events();
    host().initialize(m());
    host().generate(m(), 1);
    host().draw(m());
    EXPECT_TRUE(host().key_events().empty()) << "events go out from update only";
}

// The first three events stand for tanks 1 to 3 and change as soon as one pump of that tank is on.
// The fourth is 0x101A3 only with the three valves at 0; one valve left at 1 keeps 0x101A4. The
// fifth compares knobs 1 and 3: 1 and 0 give 0x10160, 0 and 1 give 0x10161, and equal positions
// give 0x1015F. Knob 2 has no effect on it.
TEST_F(FuelPanel, EventsFollowTheSwitchPositions) {
    // From the fresh panel: pumps OFF, knobs at 1, valves OPEN. Each case
    // clicks these areas once, then expects one update's five events.
    struct Case {
        const char* what;
        // A click toggles, so an area listed twice ends where it began.
        std::vector<Area> clicks;
        std::vector<u32> events;
    } cases[] = {
        {"fresh", {}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 1A", {pump1a}, {0x101BF, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 1B", {pump1b}, {0x101BF, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"pumps 1A and 1B", {pump1a, pump1b}, {0x101BF, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 2A", {pump2a}, {0x101C3, 0x101C4, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 2B", {pump2b}, {0x101C3, 0x101C4, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 2C", {pump2c}, {0x101C3, 0x101C4, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 2D", {pump2d}, {0x101C3, 0x101C4, 0x101CD, 0x101A4, 0x1015F}},
        {"all four tank 2 pumps", {pump2a, pump2b, pump2c, pump2d}, {0x101C3, 0x101C4, 0x101CD, 0x101A4, 0x1015F}},
        {"pump 3A", {pump3a}, {0x101C3, 0x101C8, 0x101C9, 0x101A4, 0x1015F}},
        {"pump 3B", {pump3b}, {0x101C3, 0x101C8, 0x101C9, 0x101A4, 0x1015F}},
        {"every pump", {pump1a, pump1b, pump2a, pump2b, pump2c, pump2d, pump3a, pump3b},
         {0x101BF, 0x101C4, 0x101C9, 0x101A4, 0x1015F}},
        {"valves 0, 1, 0", {valve1, valve3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"valves 0, 0, 1", {valve1, valve2}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"valves 1, 0, 0", {valve2, valve3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"valves 0, 0, 0", {valve1, valve2, valve3}, {0x101C3, 0x101C8, 0x101CD, 0x101A3, 0x1015F}},
        {"knobs 1, 1, 0", {knob3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x10160}},
        {"knobs 1, 0, 0", {knob2, knob3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x10160}},
        {"knobs 0, 1, 1", {knob1}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x10161}},
        {"knobs 0, 0, 1", {knob1, knob2}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x10161}},
        {"knobs 1, 0, 1", {knob2}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"knobs 0, 1, 0", {knob1, knob3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"knobs 0, 0, 0", {knob1, knob2, knob3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"test buttons", {test1, test2, test3}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"a pump switched on and off again", {pump2c, pump2c}, {0x101C3, 0x101C8, 0x101CD, 0x101A4, 0x1015F}},
        {"everything", {pump1a, pump2d, pump3b, valve1, valve2, valve3, knob1},
         {0x101BF, 0x101C4, 0x101C9, 0x101A3, 0x10161}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a newly loaded panel, since the clicks of the case before would still be
        // in its state words.
        start();
        for (Area area : c.clicks) click(area);
        EXPECT_EQ(events_of_one_update(), c.events);
        EXPECT_EQ(events_of_one_update(), c.events) << "the same again on the next update";
    }
}

// ---- Clicks ------------------------------------------------------------------------

TEST_F(FuelPanel, EveryAreaTogglesItsStateAtItsCorners) {
    host().frame();
    for (int area = test1; area <= valve3; ++area) {
        SCOPED_TRACE("area " + std::to_string(area));
        const Box& b = areas[area - 1];
        const StateRow& state = states[area];
        // The last pixel inside a box is its start plus its size less one: area 1 covers x from 14
        // to 56, and 57 is already outside.
        const std::pair<int, int> corners[] = {
            {b.x, b.y}, {b.x + b.width - 1, b.y}, {b.x, b.y + b.height - 1}, {b.x + b.width - 1, b.y + b.height - 1}};
        // Follows the state through the four clicks. An even number of toggles brings it back to
        // its initial value, so the next area starts from an unchanged panel.
        double expected = state.initial;
        for (auto [x, y] : corners) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const std::vector<double> before = pictures();
            host().clear_key_events();
            const std::size_t from = m().calls.size();
            const bench::ClickResult r = host().click(m(), x, y);
            EXPECT_EQ(r.record, area);
            EXPECT_TRUE(r.called_function);
            EXPECT_EQ(r.function_result, 0u);
            // This check and the next must come before settle(), because an update makes host
            // calls and sends events of its own.
            EXPECT_TRUE(calls_since(m(), from).empty()) << "a click makes no host call";
            EXPECT_TRUE(host().key_events().empty()) << "events follow at the next update";
            settle();
            expected = expected == 0 ? 1 : 0;
            // The expected pictures are the old ones with just this state's icons replaced.
            // Comparing the whole list also catches an area that moves another switch's icon.
            std::vector<double> after = before;
            for (int icon_number : state.icons) after[static_cast<std::size_t>(icon_number - 1)] = expected;
            EXPECT_EQ(pictures(), after);
            // Areas 1 to 3 are the test buttons of tanks 1 to 3, so here the area number serves as
            // the tank number. No quantity is set, so a released needle reads 0.
            if (area <= test3) {
                EXPECT_EQ(reading(area), expected == 1 ? 1.0 : 0.0) << "the test state moves its needle";
            } else {
                for (int tank : {1, 2, 3}) EXPECT_EQ(reading(tank), 0.0);
            }
        }
    }
}

TEST_F(FuelPanel, ClicksJustOutsideAnAreaTakeNothing) {
    for (int area = test1; area <= valve3; ++area) {
        SCOPED_TRACE("area " + std::to_string(area));
        const Box& b = areas[area - 1];
        // One pixel beyond the left, top, right and bottom edge in turn. The expected -1 also
        // requires that no neighbouring area reaches these pixels.
        const std::pair<int, int> outside[] = {{b.x - 1, b.y},
                                               {b.x, b.y - 1},
                                               {b.x + b.width, b.y + b.height - 1},
                                               {b.x + b.width - 1, b.y + b.height}};
        for (auto [x, y] : outside) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            EXPECT_EQ(host().click(m(), x, y).record, -1);
        }
    }
    // Nothing moved.
    host().frame();
    for (int area = test1; area <= valve3; ++area)
        for (int icon_number : states[area].icons) EXPECT_EQ(picture(icon_number), states[area].initial);
}

TEST_F(FuelPanel, PumpSwitchRaisesItsLeverAndDarkensItsLight) {
    host().frame();
    click(pump1a);
    host().frame();
    EXPECT_EQ(picture(1), 1.0) << "lever up";
    EXPECT_EQ(picture(2), 1.0) << "low-pressure light dark";
    // The image shown is the icon's bitmap id plus 3 for each step of its value: 0x3000 + 3 * 1 =
    // 0x3003.
    EXPECT_EQ(icon(1)->header.bitmap_id + 3 * static_cast<s32>(picture(1)), 0x3003);
    EXPECT_EQ(icon(2)->header.bitmap_id + 3 * static_cast<s32>(picture(2)), 0x4003);
    click(pump1a);
    host().frame();
    EXPECT_EQ(picture(1), 0.0);
    EXPECT_EQ(picture(2), 0.0);
}

TEST_F(FuelPanel, IconCallbacksIgnoreTheirSourceVariable) {
    for (int i = 1; i <= 25; ++i) icon(i)->source.value = nan;
    // One real click shows that the icons still follow their states while their sources hold nan:
    // knob 2 goes from 1 to 0 and the others keep their initial values.
    click(knob2);
    host().frame();
    for (int area = test1; area <= valve3; ++area)
        for (int icon_number : states[area].icons)
            EXPECT_EQ(picture(icon_number), area == knob2 ? 0.0 : states[area].initial) << "icon " << icon_number;
}

TEST_F(FuelPanel, MouseFunctionsIgnoreTheirArguments) {
    // The list is indexed by the area's own number, so knob 1 is entry 12 and entry 0 is none of
    // the 17 areas.
    const MouseRect* list = mouse_list(host(), m());
    ASSERT_NE(list, nullptr);
    // Area 12 toggles crossfeed knob 1, shown by icon 17.
    const MouseFunction toggle = list[knob1].function;
    ASSERT_NE(toggle, nullptr);
    // Called directly, past the host's search for the area, with extreme arguments. It must still
    // toggle, and the second call below, with quite different arguments, must toggle it back.
    EXPECT_EQ(toggle(0xFFFFFFFFu, 0x80000000u), 0u);
    host().frame();
    EXPECT_EQ(picture(17), 0.0);
    EXPECT_EQ(toggle(12345u, 0u), 0u);
    host().frame();
    EXPECT_EQ(picture(17), 1.0);
}

// ---- Lifecycle -------------------------------------------------------------------------

TEST_F(FuelPanel, SwitchPositionsSurviveKillAndInstall) {
    for (Area area : {test2, pump1b, pump2c, knob3, valve2}) click(area);
    set_tank(2, 1500, 3000);
    settle();
    const std::vector<double> shown = pictures();
    const std::vector<u32> events = events_of_one_update();
    // Worked from the clicks: pump 1B gives 0x101BF, pump 2C gives 0x101C4, and tank 3 has no pump
    // on, so 0x101CD. Valves 1 and 3 remain at 1, which keeps 0x101A4, and knobs 1, 1, 0 give
    // 0x10160.
    ASSERT_EQ(events, (std::vector<u32>{0x101BF, 0x101C4, 0x101CD, 0x101A4, 0x10160}));

    // The gauge is taken down and set up again while its module stays in the same bench, so the
    // state words keep their values. start() differs in that it builds a new bench and so begins
    // from the initial ones.
    host().kill(m());
    host().install(m());
    host().initialize(m());
    // Two updates again, so that the variables bound anew by install are refreshed before the
    // needles are read.
    settle();
    EXPECT_EQ(pictures(), shown);
    EXPECT_EQ(reading(2), 1.0) << "test button 2 still in";
    EXPECT_EQ(events_of_one_update(), events);

    // The areas work again after the reinstall.
    click(test2);
    // Knob 3 returns to 1 and matches knob 1 again, so the last event goes back to 0x1015F while
    // the two pump events stay.
    click(knob3);
    settle();
    EXPECT_EQ(reading(2), 0.5);
    EXPECT_EQ(events_of_one_update(), (std::vector<u32>{0x101BF, 0x101C4, 0x101CD, 0x101A4, 0x1015F}));
}

TEST_F(FuelPanel, RoutinesMakeExactlyTheirHostCallsInOrder) {
    start();
    ElementHeader* root = m().root();
    // The gauge's root field holds the address of the pointer to the root element, hence the cast
    // to a double pointer and one dereference.
    EXPECT_EQ(root, *reinterpret_cast<ElementHeader**>(m().gauge->root));

    // Install: elements, the mouse list, then the six variables: the three
    // divisors, then the three dividends, tank 1 first.
    std::vector<ServiceCall> kill_expected = {kill_elements(root), unregister_mouse(m())};
    EXPECT_EQ(calls_of(m(), [&] { host().kill(m()); }), kill_expected) << "elements killed before the mouse list";

    const std::vector<ServiceCall> install = calls_of(m(), [&] { host().install(m()); });
    // One call for the elements, two for the mouse list and six for the variables. Asserted
    // because the entries are then read by index.
    ASSERT_EQ(install.size(), 9u);
    EXPECT_EQ(install[0], install_elements(root, m().resource_handle));
    EXPECT_EQ(install[1], install_mouse(m()));
    EXPECT_EQ(install[2], register_mouse(m()));
    const u32 bound_tokens[] = {0x124, 0x122, 0x12A, 0x130, 0x131, 0x12F};
    // The bound variables are kept by address, so that the update below must refresh these same
    // six objects and not others with the same tokens.
    std::vector<const ModuleVar*> variables;
    for (std::size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // The slot is asserted first, since the first argument is a variable's address just for
        // this kind of call.
        ASSERT_EQ(install[3 + i].slot, service::bind_module_var);
        variables.push_back(reinterpret_cast<const ModuleVar*>(install[3 + i].args.at(0)));
        EXPECT_EQ(variables.back()->token, bound_tokens[i]);
    }

    EXPECT_EQ(calls_of(m(), [&] { host().initialize(m()); }), std::vector<ServiceCall>{initialize_elements(root)})
        << "no named variable";

    // Update: elements, the same six variables refreshed in the same order,
    // then the five events.
    std::vector<ServiceCall> update_expected = {update_elements(root)};
    // The refreshes come after the elements are updated. That order is why settle() needs two
    // updates, and changing it would alter when a new quantity reaches the dial.
    for (const ModuleVar* v : variables) update_expected.push_back(refresh_module_var(v));
    for (u32 id : {0x101C3u, 0x101C8u, 0x101CDu, 0x101A4u, 0x1015Fu}) update_expected.push_back(send_key_event(id, 0));
    EXPECT_EQ(calls_of(m(), [&] { host().update(m()); }), update_expected);
    EXPECT_EQ(calls_of(m(), [&] { host().update(m()); }), update_expected);

    EXPECT_EQ(calls_of(m(), [&] { host().query(m()); }), std::vector<ServiceCall>{query_elements(root)});
    // The argument 7 must be handed on to the elements unchanged.
    EXPECT_EQ(calls_of(m(), [&] { host().generate(m(), 7); }), std::vector<ServiceCall>{generate_elements(root, 7)});
    EXPECT_EQ(calls_of(m(), [&] { host().draw(m()); }), std::vector<ServiceCall>{draw_elements(root)});
}

// ---- What every gauge shares ------------------------------------------------------------

TEST(FuelContracts, GaugeHeader) {
    Bench bench{{"zanth_fuel"}};
    expect_gauge_header(bench[0], {.name = "zanth_fuel_panel", .size_value = 600, .background_flags = 0x1});
    EXPECT_TRUE(bench.host.problems().empty()) << bench.host.problems().front();
}

TEST(FuelContracts, MouseList) {
    // The boxes stand in area order and repeat the numbers of the areas table above, so a moved
    // area has to be changed in both places.
    expect_mouse_list("zanth_fuel", 0,
                      {{.box = {14, 181, 43, 43}},  {.box = {279, 268, 43, 43}}, {.box = {440, 181, 43, 43}},
                       {.box = {19, 24, 51, 59}},   {.box = {98, 24, 51, 59}},   {.box = {235, 23, 51, 59}},
                       {.box = {311, 23, 51, 59}},  {.box = {184, 171, 51, 59}}, {.box = {363, 171, 51, 59}},
                       {.box = {445, 23, 51, 59}},  {.box = {523, 23, 51, 59}},  {.box = {8, 369, 55, 55}},
                       {.box = {211, 370, 55, 55}}, {.box = {431, 369, 55, 55}}, {.box = {75, 375, 45, 45}},
                       {.box = {280, 375, 45, 45}}, {.box = {500, 375, 45, 45}}});
}

// The panel has no lit artwork: nothing switches, whatever "Light" holds.
TEST(FuelContracts, Lighting) {
    expect_lighting({.module = "zanth_fuel", .rule = LightRule::reader, .normal_set = {}, .lit_set = {}});
}

TEST(FuelContracts, NeverReadsLight) {
    // Declared before the bench, so it outlives it, whatever the host does with the address during
    // the run or on closing down.
    u32 light = 1;
    Bench bench{{"zanth_fuel"}};
    bench.host.register_named("Light", &light);
    bench.host.start();
    bench.host.frames(2);
    // Looks through the calls recorded for the module, including those made while it was started,
    // for a lookup or registration of a named variable.
    for (const ServiceCall& c : bench[0].calls) {
        EXPECT_NE(c.slot, service::bind_named);
        EXPECT_NE(c.slot, service::register_named);
    }
    for (ElementHeader* e : elements_of(bench[0])) EXPECT_FALSE(is_hidden(*e));
    EXPECT_TRUE(bench.host.problems().empty()) << bench.host.problems().front();
}

// ---- The shipped module and its artwork -----------------------------------------------

TEST(FuelBinary, ShippedModule) {
    check_shipped_module("zanth_fuel");
}

// The bitmaps as the gauge's description lists them: ids, sizes, depths.
TEST(FuelBinary, CarriesTheDescribedBitmaps) {
    // The two images of a switch, knob or light have ids 3 apart and the same size, which the
    // pixel-by-pixel comparison in SwitchImagesDiffer depends on.
    expect_bitmaps("zanth_fuel", {{0x1000, 600, 450, 8}, {0x2000, 58, 6, 8}, {0x3000, 10, 28, 8}, {0x3003, 10, 28, 8}, {0x4000, 31, 25, 8}, {0x4003, 31, 25, 8}, {0x5000, 55, 55, 8}, {0x5003, 55, 55, 8}, {0x6000, 31, 25, 8}, {0x6003, 31, 25, 8}, {0x7000, 29, 24, 8}, {0x7003, 29, 24, 8}});
}

// The colour that is seen through where an image's flags say so. A nearly black pixel such as (1,
// 0, 0) is not it, so the tests compare exactly.
const art::Rgb black{0, 0, 0};

// The direction, clockwise from straight up, from a pivot to a point, both
// taken at pixel centres.
// The whitest pixel within one pixel of (x, y).
art::Rgb brightest_near(const art::Image& image, double x, double y) {
    // Pixels are ranked by their smallest channel, so white beats a strong colour: pure red scores
    // 0. Black is the starting value and stays if nothing scores higher. The point must lie at
    // least one pixel inside the image, because its neighbours are read as well.
    art::Rgb best{};
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) {
            const art::Rgb& p = image.at(int(std::floor(x)) + dx, int(std::floor(y)) + dy);
            if (std::min({p.r, p.g, p.b}) > std::min({best.r, best.g, best.b})) best = p;
        }
    return best;
}

// The sum of the three channels regardless of hue, so a lit red lamp and a lit blue one can both
// be compared with their dark images.
int brightness(art::Rgb p) { return p.r + p.g + p.b; }

// Reading the bitmaps reports nothing amiss.
void expect_no_problems(const Bench& bench) {
    EXPECT_TRUE(bench.host.problems().empty()) << bench.host.problems().front();
}

TEST(FuelArtwork, EveryDialMarkLiesUnderItsNeedlesTip) {
    // The tip reaches 42 pixels from the pivot (57 - 15); the marks 0 to 4
    // lie along the directions of the table's points.
    Bench bench{{"zanth_fuel"}};
    const art::DecodedBitmap* face = bench[0].bitmap(0x1000);
    ASSERT_NE(face, nullptr);
    for (int tank = 0; tank < 3; ++tank)
        for (const Calibration& row : calibration) {
            SCOPED_TRACE("tank " + std::to_string(tank + 1) + " mark " + std::to_string(row.value));
            const Point pivot = needle_pivots[tank];
            const double angle = direction_deg(pivot, row.point[tank]) * std::numbers::pi / 180;
            for (double reach : {40.0, 42.0, 44.0}) {
                // The 0.5 moves from the pivot's pixel to its centre. Angles run clockwise from
                // straight up and y grows downwards, hence sine for x and minus cosine for y. For
                // tank 1 at 0.25 the angle is 270 degrees, so reach 42 gives x = 110.5 - 42 = 68.5
                // and y = 245.5.
                const double x = pivot.x + 0.5 + reach * std::sin(angle);
                const double y = pivot.y + 0.5 - reach * std::cos(angle);
                const art::Rgb mark = brightest_near(face->image, x, y);
                EXPECT_GT(std::min({mark.r, mark.g, mark.b}), 180) << "a white mark at reach " << reach;
            }
        }
    // A half mark between each two rows, where the needle stands half-way
    // through the turn between them (it turns linearly between rows), on the
    // tick's own pixels about the tip.
    for (int tank = 0; tank < 3; ++tank)
        for (std::size_t k = 0; k + 1 < std::size(calibration); ++k) {
            SCOPED_TRACE("tank " + std::to_string(tank + 1) + " half mark after " + std::to_string(k));
            const Point pivot = needle_pivots[tank];
            const double from = direction_deg(pivot, calibration[k].point[tank]);
            // Adding 360 before fmod keeps the turn clockwise across straight up. From about 330
            // to about 29 degrees it is 29 - 330 + 360 = 59, so the half mark lies near 359.5 and
            // not on the far side of the dial.
            const double turn = std::fmod(direction_deg(pivot, calibration[k + 1].point[tank]) - from + 360.0, 360.0);
            const double angle = (from + turn / 2) * std::numbers::pi / 180;
            for (double reach : {42.0, 43.5}) {
                const double x = pivot.x + 0.5 + reach * std::sin(angle);
                const double y = pivot.y + 0.5 - reach * std::cos(angle);
                const art::Rgb mark = face->image.at(int(std::floor(x)), int(std::floor(y)));
                // The limit is lower than for the main marks because the half marks are drawn
                // thinner and just the one pixel is read, which the smoothed tick may cover in
                // part.
                EXPECT_GT(std::min({mark.r, mark.g, mark.b}), 100) << "a white mark at reach " << reach;
            }
        }
    // The needle itself: white up to its tip in the last column, exact
    // black around it.
    const art::DecodedBitmap* needle = bench[0].bitmap(0x2000);
    ASSERT_NE(needle, nullptr);
    // Covers columns 54 to 56, just short of the tip. Column 57, the last of the 58, need only
    // differ from black, since the needle has narrowed there.
    const art::Rgb near_tip = brightest_near(needle->image, 55.5, 2.5);
    EXPECT_GT(std::min({near_tip.r, near_tip.g, near_tip.b}), 180);
    EXPECT_NE(needle->image.at(57, 2), black);
    EXPECT_EQ(needle->image.at(57, 0), black);
    EXPECT_EQ(needle->image.at(57, 5), black);
    EXPECT_EQ(needle->image.at(0, 0), black);
    expect_no_problems(bench);
}

TEST(FuelArtwork, ExactBlackOnlyWhereItIsSeenThrough) {
    Bench bench{{"zanth_fuel"}};
    Module& m = bench[0];
    // The panel face covers the whole gauge.
    const art::DecodedBitmap* face = m.bitmap(0x1000);
    ASSERT_NE(face, nullptr);
    // ASSERT ends the test at the first black pixel; with EXPECT a wrong background could report
    // up to 600 * 450 = 270000 failures.
    for (const art::Rgb& p : face->image.pixels) ASSERT_NE(p, black);
    // Levers, knobs and guarded switches: the panel shows at their corners,
    // their centres are opaque.
    for (u32 id : {0x3000u, 0x5000u, 0x7000u})
        for (u32 image : {id, id + 3}) {
            SCOPED_TRACE(image);
            const art::DecodedBitmap* b = m.bitmap(image);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->image.at(0, b->height - 1), black);
            EXPECT_EQ(b->image.at(b->width - 1, b->height - 1), black);
            EXPECT_NE(b->image.at(b->width / 2, b->height / 2), black);
        }
    // The lights' plates fill their bitmaps, lit or dark: nothing inside
    // them is see-through.
    for (u32 id : {0x4000u, 0x6000u})
        for (u32 image : {id, id + 3}) {
            SCOPED_TRACE(image);
            const art::DecodedBitmap* b = m.bitmap(image);
            ASSERT_NE(b, nullptr);
            // The outermost ring of pixels is left out of the check, so black may stand at a
            // plate's very edge but not within it.
            for (int y = 1; y + 1 < b->height; ++y)
                for (int x = 1; x + 1 < b->width; ++x) ASSERT_NE(b->image.at(x, y), black) << x << "," << y;
        }
    expect_no_problems(bench);
}

TEST(FuelArtwork, LightsAreLitInTheRightImage) {
    Bench bench{{"zanth_fuel"}};
    Module& m = bench[0];
    // The brightest pixel of an image inside its edge (which is resolved
    // against the panel round it): a lit legend glows, a dark one does not.
    auto brightest = [&](u32 id) {
        const art::DecodedBitmap* b = m.bitmap(id);
        // Whatever lies beyond the bitmap counts as see-through, so pixels on its border are
        // passed over along with those beside a black pixel.
        const auto see_through = [&](int x, int y) {
            return x < 0 || y < 0 || x >= b->width || y >= b->height || b->image.at(x, y) == black;
        };
        art::Rgb best{};
        for (int y = 0; y < b->height; ++y)
            for (int x = 0; x < b->width; ++x) {
                // The four direct neighbours are tested and not the pixel itself. A black pixel
                // has brightness 0 and could never replace the best one anyway.
                if (see_through(x - 1, y) || see_through(x + 1, y) || see_through(x, y - 1) || see_through(x, y + 1))
                    continue;
                if (brightness(b->image.at(x, y)) > brightness(best)) best = b->image.at(x, y);
            }
        return best;
    };
    // Low pressure: image 0 lit red (pump OFF), image 1 dark.
    const art::Rgb low_pressure_lit = brightest(0x4000), low_pressure_dark = brightest(0x4003);
    EXPECT_GT(low_pressure_lit.r, 200);
    // Being bright is not enough: a white pixel would pass the check on red alone, but its blue is
    // as high as its red and fails here.
    EXPECT_GT(low_pressure_lit.r, 2 * low_pressure_lit.b);
    EXPECT_LT(brightness(low_pressure_dark), brightness(low_pressure_lit) / 2);
    // Valve in transit: image 1 lit blue (valve OPEN), image 0 dark.
    const art::Rgb transit_lit = brightest(0x6003), transit_dark = brightest(0x6000);
    EXPECT_GT(transit_lit.b, 200);
    EXPECT_GT(transit_lit.b, 2 * transit_lit.r);
    EXPECT_LT(brightness(transit_dark), brightness(transit_lit) / 2);
    expect_no_problems(bench);
}

TEST(FuelArtwork, CrossfeedLineRunsUprightThroughEveryKnob) {
    // The knob's bar lies along the line in image 1 (upright) and across it
    // in image 0: the line shows just above and below each knob, and the
    // bar's white index runs up-down in image 1, left-right in image 0.
    Bench bench{{"zanth_fuel"}};
    Module& m = bench[0];
    const art::DecodedBitmap* face = m.bitmap(0x1000);
    ASSERT_NE(face, nullptr);
    const Point knobs[] = {{6, 370}, {210, 369}, {431, 369}};
    for (const Point& k : knobs) {
        SCOPED_TRACE(k.x);
        // The knob is 55 pixels wide, so its middle column is 27 from its left edge.
        const int cx = k.x + 27;
        // The knob covers rows k.y to k.y + 54. These rows lie far enough outside that the
        // one-pixel search of brightest_near stays off it, at k.y - 2 and k.y + 56 at the nearest.
        for (int y : {k.y - 3, k.y + 55 + 2}) {
            const art::Rgb line = brightest_near(face->image, cx + 0.5, y + 0.5);
            EXPECT_GT(std::min({line.r, line.g, line.b}), 180) << "fuel line at y " << y;
        }
        for (int x : {k.x - 3, k.x + 55 + 2}) {
            const art::Rgb beside = brightest_near(face->image, x + 0.5, k.y + 27.5);
            EXPECT_LT(std::min({beside.r, beside.g, beside.b}), 150) << "no line beside the knob at x " << x;
        }
    }
    const art::DecodedBitmap* across = m.bitmap(0x5000);
    const art::DecodedBitmap* upright = m.bitmap(0x5003);
    ASSERT_NE(across, nullptr);
    ASSERT_NE(upright, nullptr);
    auto white = [](const art::DecodedBitmap* b, int x, int y) {
        const art::Rgb p = b->image.at(x, y);
        return std::min({p.r, p.g, p.b}) > 180;
    };
    // Both samples lie 17 pixels from the centre at 27, on either side, and so on the long white
    // index. The next line reads the same distances at right angles to it, where a bar turned the
    // wrong way would show white.
    EXPECT_TRUE(white(upright, 27, 10) && white(upright, 27, 44));
    EXPECT_FALSE(white(upright, 10, 27) || white(upright, 44, 27));
    EXPECT_TRUE(white(across, 10, 27) && white(across, 44, 27));
    EXPECT_FALSE(white(across, 27, 10) || white(across, 27, 44));
    expect_no_problems(bench);
}

TEST(FuelArtwork, SwitchImagesDiffer) {
    Bench bench{{"zanth_fuel"}};
    for (u32 id : {0x3000u, 0x5000u, 0x7000u}) {
        SCOPED_TRACE(id);
        const art::DecodedBitmap* first = bench[0].bitmap(id);
        const art::DecodedBitmap* second = bench[0].bitmap(id + 3);
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        int differ = 0;
        // Both images are indexed together, so they must have the same number of pixels; the
        // second is not checked for length here.
        for (std::size_t i = 0; i < first->image.pixels.size(); ++i)
            differ += first->image.pixels[i] != second->image.pixels[i];
        EXPECT_GT(differ, 30);
    }
    // The pump lever: up in image 1 (ON), down in image 0 (OFF).
    const art::DecodedBitmap* off = bench[0].bitmap(0x3000);
    const art::DecodedBitmap* on = bench[0].bitmap(0x3003);
    // Column 5 is near the middle of the 10 pixel width, and rows 1 and 26 are just inside the top
    // and bottom of the 28 rows. The end the lever points away from must be see-through, and the
    // two images must be opposite in this.
    EXPECT_EQ(off->image.at(5, 1), black);
    EXPECT_NE(off->image.at(5, 26), black);
    EXPECT_NE(on->image.at(5, 1), black);
    EXPECT_EQ(on->image.at(5, 26), black);
    expect_no_problems(bench);
}

}  // namespace
