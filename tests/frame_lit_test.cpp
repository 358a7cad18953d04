// The frame's lit-set switching, on a fixture gauge with one element group
// pair per rule: the readers' rule, the exactly-1 rule and the owner's rule.
#include <cfenv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>

#include "support.h"

namespace {

using namespace test;

// Two separate flags rather than one day/night value, so that a pair with both icons shown or both
// hidden matches neither day nor night and fails the comparison.
struct Shown {
    bool normal;
    bool lit;
    bool operator==(const Shown&) const = default;
};

// GoogleTest prints a failed comparison through this operator; without it the message would show
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Shown& s) {
    return out << "{normal " << (s.normal ? "shown" : "hidden") << ", lit " << (s.lit ? "shown" : "hidden") << "}";
}

constexpr Shown day{true, false};
constexpr Shown night{false, true};

struct LitFixture : ::testing::Test {
    // Drawing order: background, overlay, reader needle, reader needle lit,
    // exact icon, exact icon lit, owner icon, owner icon lit.
    std::unique_ptr<Bench> bench;
    // The host is given this variable's address, so a test changes the light by plain assignment
    // and the next frame sees it.
    u32 light = 0;

    Module& m() { return (*bench)[0]; }
    ElementHeader* at(std::size_t i) { return elements_of(m()).at(i); }
    static bool shown(ElementHeader* e) { return !is_hidden(*e); }

    // Loads the fixture; "Light" is registered by the test (playing the
    // compass) unless `registered` is false.
    void start(bool registered) {
        // The list type is spelled out because make_unique cannot deduce a type from a bare braced
        // list.
        bench = std::make_unique<Bench>(std::initializer_list<const char*>{"zanth_fixture_lit"});
        // Must come before start(), which runs the module's initialize: a name registered later is
        // not picked up.
        if (registered) bench->host.register_named("Light", &light);
        bench->host.start();
    }
    // The reader's lit set is the overlay and the lit needle: both follow.
    Shown reader() {
        // The check is non-fatal; should the two disagree, the return below counts the lit set as
        // hidden.
        EXPECT_EQ(shown(at(1)), shown(at(3))) << "overlay and lit copy switch together";
        return {shown(at(2)), shown(at(1)) && shown(at(3))};
    }
    Shown exact() { return {shown(at(4)), shown(at(5))}; }
    Shown owner() { return {shown(at(6)), shown(at(7))}; }
    // A reference into the module's own storage, found by name. Valid only between start() and the
    // module's kill, since afterwards the host no longer knows the name.
    u32& owner_storage() { return *static_cast<u32*>(bench->host.named("Fixture.Light")->storage); }
};

TEST_F(LitFixture, ReaderAndExactOneRulesByLightValue) {
    // The value 2 separates the rules: the reader takes any nonzero value as lit, the exact rule
    // only 1. 0xFFFFFFFF has its lowest bit set and still gives day for the exact rule, so the
    // whole word is compared, not one bit.
    struct Case {
        u32 light;
        Shown reader;
        Shown exact;
    } cases[] = {
        {0, day, day},
        {1, night, night},
        {2, night, day},
        {0xFFFFFFFF, night, day},
    };
    start(true);
    // All cases run on one loaded module, so the exact pair must also switch back: night at 1, day
    // again at 2.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.light);
        light = c.light;
        bench->host.frame();
        EXPECT_EQ(reader(), c.reader);
        EXPECT_EQ(exact(), c.exact);
    }
}

TEST_F(LitFixture, UnregisteredLightReadsAsLitExceptForTheExactOneRule) {
    start(false);
    const ModuleVar* bound = nullptr;
    // The first argument of the recorded bind call is the address of the module's variable.
    // Finding it proves that the module asked for the name, so the NULL pointer below means "not
    // registered" and not "never bound".
    for (const ServiceCall& c : m().calls)
        if (c.slot == service::bind_named && c.name == "Light") bound = reinterpret_cast<const ModuleVar*>(c.args[0]);
    ASSERT_NE(bound, nullptr);
    EXPECT_EQ(bound->pointer, nullptr);
    bench->host.frame();
    EXPECT_EQ(reader(), night);
    EXPECT_EQ(exact(), day);
}

TEST_F(LitFixture, BindingIsMadeOnceAtInitialize) {
    // Registered only after initialize: the reader keeps its NULL binding.
    start(false);
    bench->host.register_named("Light", &light);
    // With 0 a live binding would give day, so night below can only come from the pointer still
    // being NULL.
    light = 0;
    bench->host.frames(2);
    EXPECT_EQ(reader(), night);
}

TEST_F(LitFixture, OwnerRuleReadsItsOwnStorage) {
    // "Light" is registered and stays 0 throughout, so night at storage 1 shows that the owner's
    // icons follow the module's own variable. 7 is odd and still day: the test is for equality
    // with 1.
    struct Case {
        u32 storage;
        Shown owner;
    } cases[] = {{0, day}, {1, night}, {2, day}, {7, day}};
    start(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.storage);
        owner_storage() = c.storage;
        bench->host.frame();
        EXPECT_EQ(owner(), c.owner);
    }
}

TEST_F(LitFixture, ElementsStartVisibleAndTheFirstUpdateSwitches) {
    start(true);
    // Checked before any frame: initialize leaves the hidden bits alone, even for elements that
    // the first update hides.
    for (ElementHeader* e : elements_of(m())) EXPECT_TRUE(shown(e));
    bench->host.frame();
    EXPECT_EQ(reader(), day);
    EXPECT_FALSE(shown(at(1))) << "overlay hidden by day";
}

TEST_F(LitFixture, HidingTheOverlayLeavesItsChildrenAlone) {
    // By day the overlay is hidden; its children keep their own bits.
    start(true);
    bench->host.frame();
    EXPECT_FALSE(shown(at(1)));
    // Elements 2 and 4 are day copies, shown by their own rules, so a hidden bit passed down from
    // the overlay would show here.
    EXPECT_TRUE(shown(at(2)));
    EXPECT_TRUE(shown(at(4)));
}

TEST_F(LitFixture, RegisterAndUnregisterTheOwnedName) {
    start(true);
    const bench::NamedVariable* owned = bench->host.named("Fixture.Light");
    ASSERT_NE(owned, nullptr);
    EXPECT_EQ(owned->type, 0x13u);
    // Comparing whole call lists fixes the order as well: the name is unregistered before the
    // elements are killed, with no other call between.
    std::vector<ServiceCall> kill = calls_of(m(), [&] { bench->host.kill(m()); });
    std::vector<ServiceCall> expected = {unregister_named("Fixture.Light"), kill_elements(m().root())};
    EXPECT_EQ(kill, expected);
    EXPECT_EQ(bench->host.named("Fixture.Light"), nullptr);
}

// ---- The frame's small helpers ----------------------------------------------

TEST(FrameHelpers, TruncationIsDefinedForEveryInput) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Fractions are cut toward zero, values out of range stop at the nearest limit and NaN gives
    // 0; a plain cast would be undefined for the last two. 2147483648.5 is too large for s32 and
    // becomes 2147483647, but fits u32 as 2147483648. The lowest s32 is written as -2147483647 - 1
    // because 2147483648 does not fit an int.
    struct Case {
        double value;
        s32 as_s32;
        u32 as_u32;
    } cases[] = {
        {0.0, 0, 0},
        {1.9, 1, 1},
        {-1.9, -1, 0},
        {2147483647.0, 2147483647, 2147483647u},
        {2147483648.5, 2147483647, 2147483648u},
        {-2147483648.0, -2147483647 - 1, 0},
        {-1e300, -2147483647 - 1, 0},
        {3000000000.7, 2147483647, 3000000000u},
        {4294967294.9, 2147483647, 4294967294u},
        {4294967295.0, 2147483647, 4294967295u},
        {1e300, 2147483647, 4294967295u},
        {inf, 2147483647, 4294967295u},
        {-inf, -2147483647 - 1, 0},
        {nan, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(truncate_s32(c.value), c.as_s32);
        EXPECT_EQ(truncate_u32(c.value), c.as_u32);
    }
}

// Comparing bytes tells -0.0 from 0.0, which == does not; any NaN matches any other, whatever its
// sign or payload.
bool same_bits(double a, double b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// The compiler must not see the values, or it computes the results itself.
double opaque(double value) {
    volatile double kept = value;
    return kept;
}

TEST(FrameHelpers, RoundingDownInEveryRoundingMode) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The hard rows are those where an intermediate sum could round: 0.9999999999999999 must not
    // reach 1, -1e-300 must still go down to -1, and 4503599627370495.5 is the largest double with
    // a fraction. 0.3 must give +0.0 even in FE_DOWNWARD, where a difference of equal numbers is
    // -0.0.
    struct Case {
        double value;
        double down;
    } cases[] = {
        {2.5, 2.0}, {-2.5, -3.0}, {3.0, 3.0}, {-3.0, -3.0}, {0.3, 0.0}, {-0.3, -1.0}, {0.0, 0.0}, {-0.0, -0.0},
        {0.9999999999999999, 0.0}, {-1e-300, -1.0}, {4503599627370495.5, 4503599627370495.0},
        {-4503599627370495.5, -4503599627370496.0}, {1e300, 1e300}, {inf, inf}, {-inf, -inf}, {nan, nan},
    };
    const int modes[] = {FE_TONEAREST, FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO};
    for (int mode : modes)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.value << " in rounding mode " << mode);
            std::fesetround(mode);
            const double down = round_down(opaque(c.value));
            // Restored before the check, whose formatting does floating-point work too, and so
            // that the mode does not leak into later tests.
            std::fesetround(FE_TONEAREST);
            EXPECT_TRUE(same_bits(down, c.down)) << down;
        }
}

// The comparisons and the arithmetic that may meet NaN or infinities raise
// no invalid-operation flag, and give what the plain operations give.
TEST(FrameHelpers, QuietComparisonsAndArithmetic) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the invalid-operation flag counts; 1 / 0 may raise divide-by-zero. The operation has to
    // run inside the lambda, between the clearing and the test of the flags.
    const auto quietly = [](auto&& operation) {
        std::feclearexcept(FE_ALL_EXCEPT);
        const auto result = operation();
        EXPECT_FALSE(std::fetestexcept(FE_INVALID)) << "the invalid-operation flag was raised";
        return result;
    };
    for (double other : {0.0, -1.0, 1.0, inf, -inf, nan}) {
        SCOPED_TRACE(other);
        const double a = opaque(nan), b = opaque(other);
        // Each comparison must be false, so || skips none of them and all four are checked for the
        // flag. The next line swaps the operands, with NaN on the right.
        EXPECT_FALSE(quietly([&] { return below(a, b) || above(a, b) || at_most(a, b) || at_least(a, b); }));
        EXPECT_FALSE(quietly([&] { return below(b, a) || above(b, a) || at_most(b, a) || at_least(b, a); }));
        EXPECT_FALSE(quietly([&] { return strictly_between(b, a, b); }));
        EXPECT_TRUE(std::isnan(quietly([&] { return limit(a, -1.0, 1.0); })));
        EXPECT_EQ(quietly([&] { return truncate_s32(a); }), 0);
        EXPECT_EQ(quietly([&] { return truncate_u32(a); }), 0u);
    }
    // The rows with a NaN result are those where the plain operator would raise the flag, such as
    // 0 / 0, inf - inf and 0 x inf.
    struct Case {
        const char* what;
        double (*operation)(double, double);
        double a, b, result;
    } cases[] = {
        {"0 / 0", divide, 0.0, 0.0, nan},
        {"-0 / 0", divide, -0.0, 0.0, nan},
        {"inf / -inf", divide, inf, -inf, nan},
        {"1 / 0", divide, 1.0, 0.0, inf},
        {"-1 / 0", divide, -1.0, 0.0, -inf},
        {"inf / 2", divide, inf, 2.0, inf},
        {"6 / 3", divide, 6.0, 3.0, 2.0},
        {"inf + -inf", add, inf, -inf, nan},
        {"-inf + inf", add, -inf, inf, nan},
        {"inf + inf", add, inf, inf, inf},
        {"2 + 3", add, 2.0, 3.0, 5.0},
        {"inf - inf", subtract, inf, inf, nan},
        {"-inf - -inf", subtract, -inf, -inf, nan},
        {"inf - -inf", subtract, inf, -inf, inf},
        {"5 - 7", subtract, 5.0, 7.0, -2.0},
        {"0 x inf", multiply, 0.0, inf, nan},
        {"-inf x 0", multiply, -inf, 0.0, nan},
        {"inf x -2", multiply, inf, -2.0, -inf},
        {"3 x 4", multiply, 3.0, 4.0, 12.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const double a = opaque(c.a), b = opaque(c.b);
        const double result = quietly([&] { return c.operation(a, b); });
        EXPECT_TRUE(same_bits(result, c.result)) << result;
    }
}

TEST(FrameHelpers, StateWordSteps) {
    // Toggling 7 gives 0, not 6: any nonzero word counts as on. Cycling by 3 runs 0, 1, 2, 0, and
    // a word already out of range restarts at 0, where (7 + 1) % 3 would give 2.
    struct Case {
        u32 before;
        u32 toggled;
        u32 cycled3;
    } cases[] = {{0, 1, 1}, {1, 0, 2}, {2, 0, 0}, {7, 0, 0}};
    for (const Case& c : cases) {
        u32 word = c.before;
        toggle(word);
        EXPECT_EQ(word, c.toggled);
        word = c.before;
        cycle(word, 3);
        EXPECT_EQ(word, c.cycled3);
    }
}

// Only a value beyond a bound is replaced: 10.5 becomes 10, while 10 itself is returned as it is.
// NaN is beyond neither bound and passes through.
TEST(FrameHelpers, LimitsAreStrict) {
    EXPECT_EQ(limit(5.0, 0.0, 10.0), 5.0);
    EXPECT_EQ(limit(10.0, 0.0, 10.0), 10.0);
    EXPECT_EQ(limit(10.5, 0.0, 10.0), 10.0);
    EXPECT_EQ(limit(-0.5, 0.0, 10.0), 0.0);
    EXPECT_TRUE(std::isnan(limit(std::nan(""), 0.0, 10.0)));
}

}  // namespace
