// Readout text: what C's printf gives in the C locale, cut to the count,
// whatever the host's locale and floating-point environment.
#include <cfenv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "readout.h"
#include "support.h"

namespace {

using namespace test;

// The buffer is eight bytes longer than the count and filled with '#', so a write past the
// terminator shows. With count 4 it holds 12 bytes: the text and its NUL must lie in bytes 0 to 4,
// and bytes 5 to 11 must still be '#'.
std::string fixed(f64 value, u32 count, u32 width = 4, u32 precision = 6) {
    std::vector<char> text(count + 8, '#');
    format_fixed(text.data(), count, value, width, precision);
    EXPECT_NE(std::memchr(text.data(), '\0', count + 1), nullptr) << "terminated within count + 1 bytes";
    for (std::size_t i = count + 1; i < text.size(); ++i) EXPECT_EQ(text[i], '#') << "byte " << i << " written";
    return text.data();
}

std::string integer(s32 value, u32 count, u32 width) {
    std::vector<char> text(count + 8, '#');
    format_integer(text.data(), count, value, width);
    for (std::size_t i = count + 1; i < text.size(); ++i) EXPECT_EQ(text[i], '#') << "byte " << i << " written";
    return text.data();
}

// Values where printf has to get rounding right: ties at the sixth decimal
// (odd multiples of 1/128 are exact there), carries through every digit,
// the smallest and largest doubles, signed zero.
std::vector<f64> edges() {
    const f64 inf = std::numeric_limits<f64>::infinity();
    std::vector<f64> values = {0.0,
                               -0.0,
                               1.05,
                               -0.6037119525,
                               1.0 / 128,
                               3.0 / 128,
                               5.0 / 128,
                               -7.0 / 128,
                               1001.0 / 128,
                               0.0000005,
                               0.0000015,
                               0.9999995,
                               9.9999995,
                               99.9999996,
                               999999.9999995,
                               1e-7,
                               -1e-7,
                               4.9e-7,
                               5e-7,
                               5.1e-7,
                               1e10,
                               // Rounding up carries into a new 32-bit limb.
                               4294967295.5,
                               4294.9672955,
                               1.6085127443702055e296,
                               -1.6085127443702055e296,
                               1e300,
                               -1e300,
                               std::numeric_limits<f64>::max(),
                               -std::numeric_limits<f64>::max(),
                               std::numeric_limits<f64>::min(),
                               std::numeric_limits<f64>::denorm_min(),
                               inf,
                               -inf,
                               std::numeric_limits<f64>::quiet_NaN(),
                               -std::numeric_limits<f64>::quiet_NaN()};
    // Each value goes in with its neighbouring doubles on both sides, to catch a tie decided
    // wrongly by one bit. At precision 0, 0.5 and 2.5 are exact ties and go to the even digit, "0"
    // and "2", while the next double above each gives "1" and "3"; 9.5 and 99.5 also carry into a
    // new digit.
    for (f64 v : {0.5, 1.5, 2.5, 9.5, 99.5, 0.0000025, 0.1234565}) {
        values.push_back(std::nextafter(v, -inf));
        values.push_back(v);
        values.push_back(std::nextafter(v, inf));
    }
    return values;
}

#if !defined(_WIN32)

// The C library of the native build is the reference.
std::string reference(f64 value, u32 count, u32 width, u32 precision) {
    std::vector<char> text(count + 1);
    // The size count + 1 makes snprintf cut to count characters and terminate, the same cut that
    // format_fixed is held to.
    std::snprintf(text.data(), text.size(), "%*.*f", static_cast<int>(width), static_cast<int>(precision), value);
    return text.data();
}

TEST(Readout, FixedIsTheCLibrarysTextAtTheEdges) {
    // Counts 4 and 5 cut inside most texts. 330 holds the longest one whole: the largest double
    // has 309 digits before the point, and sign, point and nine decimals make 320.
    for (f64 v : edges())
        for (u32 count : {4u, 5u, 12u, 330u})
            for (u32 precision : {0u, 1u, 6u, 9u}) {
                SCOPED_TRACE(std::to_string(count) + " characters, precision " + std::to_string(precision));
                EXPECT_EQ(fixed(v, count, 4, precision), reference(v, count, 4, precision)) << v;
            }
}

TEST(Readout, FixedIsTheCLibrarysTextForRandomValues) {
    // The fixed seed brings a failing value back on the next run.
    std::mt19937_64 random(20261218);
    std::uniform_real_distribution<f64> decade(-7.0, 300.0);
    for (int i = 0; i < 100000; ++i) {
        // Every bit pattern, and values spread over the decades a readout meets.
        const unsigned long long bits = random();
        f64 v;
        std::memcpy(&v, &bits, sizeof v);
        // The lowest random bit picks the sign, the power of ten the size, from 1e-7 up to 1e300.
        const f64 spread = std::pow(10.0, decade(random)) * ((bits & 1) ? -1.0 : 1.0);
        for (f64 value : {v, spread}) {
            // ASSERT stops at the first mismatch; a broken formatter could otherwise report up to
            // 400,000 of them.
            ASSERT_EQ(fixed(value, 4), reference(value, 4, 4, 6)) << value;
            ASSERT_EQ(fixed(value, 40), reference(value, 40, 4, 6)) << value;
        }
    }
}

TEST(Readout, IntegerIsTheCLibrarysText) {
    // The lowest s32 is written as a subtraction because 2147483648 does not fit an int: its
    // negation would have a wider type, and the list needs one type throughout.
    for (s32 v : {0, 1, -1, 9, 10, 99999, 100000, -9999, 2147483647, -2147483647 - 1})
        for (u32 count : {4u, 5u, 12u})
            for (u32 width : {0u, 4u, 5u}) {
                std::vector<char> text(count + 1);
                std::snprintf(text.data(), text.size(), "%*d", static_cast<int>(width), v);
                EXPECT_EQ(integer(v, count, width), text.data()) << v << " width " << width;
            }
}

#endif

// The expected texts are literals, so this test also runs where the comparison with the C library
// is compiled out.
TEST(Readout, FixedCutsToTheCount) {
    // Rounding to six decimals comes first, then the cut: 2.4506928978 becomes "2.450693" and, at
    // five characters, "2.450", not "2.451". 1/128 is exactly 0.0078125, a tie that goes down to
    // the even 2; 3/128 is 0.0234375 and goes up to the even 8. Count 0 leaves just the
    // terminator.
    struct Case {
        f64 value;
        u32 count;
        const char* text;
    } cases[] = {
        {1.05, 4, "1.05"},         {-0.6037119525, 4, "-0.6"}, {2.4506928978, 5, "2.450"},
        {1.0 / 128, 12, "0.007812"}, {3.0 / 128, 12, "0.023438"}, {9.99999951, 12, "10.000000"},
        {-0.0, 12, "-0.000000"},    {0.0, 0, ""},               {1e300, 4, "1000"},
    };
    for (const Case& c : cases) EXPECT_EQ(fixed(c.value, c.count), c.text) << c.value;
    EXPECT_EQ(fixed(std::numeric_limits<f64>::infinity(), 4), " inf");
    EXPECT_EQ(fixed(-std::numeric_limits<f64>::infinity(), 4), "-inf");
    EXPECT_EQ(fixed(std::numeric_limits<f64>::quiet_NaN(), 4), " nan");
    EXPECT_EQ(integer(150, 4, 4), " 150");
    EXPECT_EQ(integer(-150, 4, 4), "-150");
    EXPECT_EQ(integer(11000, 5, 5), "11000");
    // Too long a number keeps its leading digits.
    EXPECT_EQ(integer(123456, 4, 4), "1234");
}

// The text is made from the value's bits with integer arithmetic alone, so
// the host's rounding mode changes nothing.
TEST(Readout, FixedIgnoresTheRoundingMode) {
    // The texts made before any mode change are the yardstick. Both loops walk edges() in the same
    // order, which is what lets the index i pair them.
    std::vector<std::string> nearest;
    for (f64 v : edges()) nearest.push_back(fixed(v, 12));
    for (int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO}) {
        ASSERT_EQ(std::fesetround(mode), 0);
        std::size_t i = 0;
        for (f64 v : edges()) EXPECT_EQ(fixed(v, 12), nearest[i++]) << v << " in mode " << mode;
        // Back to nearest before the next mode and the tests that follow; the loop above uses
        // EXPECT, so a mismatch does not skip this line.
        std::fesetround(FE_TONEAREST);
    }
}

// A host whose C locale writes decimal commas still reads "1.05": the
// module formats its readout itself.
TEST(Readout, EngineReadoutUnderAGermanLocale) {
    // A null name just asks for the current locale. The answer is copied into a string because
    // later setlocale calls may overwrite it.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    const char* german = nullptr;
    for (const char* name : {"German_Germany.1252", "German", "de_DE.UTF-8", "de_DE"})
        if (std::setlocale(LC_ALL, name) != nullptr) {
            german = name;
            break;
        }
    if (german == nullptr) GTEST_SKIP() << "no German locale on this machine";
    char probe[16];
    // Shows that printf really writes a comma now; without that, the readout check would pass and
    // prove nothing.
    std::snprintf(probe, sizeof probe, "%.2f", 1.05);
    EXPECT_STREQ(probe, "1,05") << "the locale " << german << " took effect";
    {
        Bench bench{{"zanth_engine"}};
        bench.host.start();
        // Both values go through the same running host, so the second text has to replace the
        // first.
        for (auto [raw, text] : {std::pair{10281.0, "1.05"}, {0.0, "-0.6"}}) {
            bench.host.set(0x8E, raw);
            bench.host.frame();
            const auto* readout = reinterpret_cast<const StringElement*>(elements_of(bench[0]).at(34));
            EXPECT_STREQ(readout->text, text);
        }
    }
    // The locale belongs to the whole process, so later tests would inherit the German one.
    std::setlocale(LC_ALL, before.c_str());
}

}  // namespace
