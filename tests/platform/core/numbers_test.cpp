/*
 * Checks the float-to-text and text-to-double routines against the behaviour of std::to_chars and
 * std::from_chars. Fixed tables pin chosen texts and edge cases on each platform, and where the
 * library can print floats itself, a sweep over random bit patterns compares the two outputs
 * directly.
 */
#include "platform/core/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#if __has_include(<charconv>) && !defined(__EMSCRIPTEN__)
#include <charconv>
#define PHALANX_HAVE_FLOAT_CHARCONV 1
#endif

namespace phx {
namespace {

TEST(Numbers, ShortestLaysFloatsOutAsToCharsDoes) {
    struct Case {
        float value;
        const char* text;
    };
    // The shorter of fixed and scientific wins, and fixed wins a tie: 0.001 and 1e-03 both take
    // five characters, so fixed stays, while 0.0001 takes six against five for 1e-04.
    const Case cases[] = {
        {0.0f, "0"},          {-0.0f, "-0"},
        {1.0f, "1"},          {0.1f, "0.1"},
        {0.001f, "0.001"},    {90282311680.0f, "90282311680"},
        {100.0f, "100"},      {1e10f, "1e+10"},
        {1.5e-5f, "1.5e-05"}, {0.0001f, "1e-04"},
        {1e-5f, "1e-05"},     {123456790.0f, "123456792"},
        {1e-45f, "1e-45"},    {3.4e38f, "3.4e+38"},
        {-2.75f, "-2.75"},    {1234567.0f, "1234567"},
        {1e15f, "1e+15"},     {0.3333333433f, "0.33333334"},
    };
    for (const Case& c : cases) EXPECT_EQ(numbers::Shortest(c.value), c.text) << c.text;
}

#ifdef PHALANX_HAVE_FLOAT_CHARCONV
// The saved and logged texts must not change with the library: every kind of float, many of each.
TEST(Numbers, ShortestMatchesToCharsOnRandomBits) {
    // The fixed seed gives the same bit patterns on every run, so a failure can be repeated.
    std::mt19937 rng(7);
    for (int i = 0; i < 200000; ++i) {
        const std::uint32_t bits = rng();
        float f;
        std::memcpy(&f, &bits, sizeof f);
        if (!std::isfinite(f)) continue;
        char buf[64];
        // to_chars writes no terminating zero, so the text ends at r.ptr.
        const auto r = std::to_chars(buf, buf + sizeof buf, f);
        ASSERT_EQ(numbers::Shortest(f), std::string(buf, r.ptr)) << bits;
    }
}
#endif

TEST(Numbers, ParseDoubleReadsAsFromCharsDoes) {
    struct Case {
        const char* text;
        bool ok;
        int used;
        bool outOfRange;
        double value;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // An exponent without digits is left unread, so "1e" uses one character. Out of range still
    // counts as ok, with d set to zero or infinity.
    const Case cases[] = {
        {"1.5", true, 3, false, 1.5},       {"-12.5e3", true, 7, false, -12500.0},
        {"0.1", true, 3, false, 0.1},       {"2.2250738585072014e-308", true, 23, false, 2.2250738585072014e-308},
        {"4e-320", true, 6, false, 4e-320},  // subnormal: in range
        {"1e-400", true, 6, true, 0.0},     {"0e-999", true, 6, false, 0.0},
        {"1e400", true, 5, true, inf},      {"-0", true, 2, false, -0.0},
        {"1e", true, 1, false, 1.0},        {"3x", true, 1, false, 3.0},
        {"+1", false, 0, false, 0.0},       {"-", false, 0, false, 0.0},
        {"", false, 0, false, 0.0},
    };
    for (const Case& c : cases) {
        double d = 0.0;
        const char* end = c.text + std::strlen(c.text);
        const numbers::Parsed p = numbers::ParseDouble(c.text, end, d);
        EXPECT_EQ(p.ok, c.ok) << c.text;
        EXPECT_EQ(p.end - c.text, c.used) << c.text;
        EXPECT_EQ(p.outOfRange, c.outOfRange) << c.text;
        if (c.ok) {
            EXPECT_EQ(d, c.value) << c.text;
            // 0.0 == -0.0 holds, so only the sign bit tells whether "-0" kept its sign.
            EXPECT_EQ(std::signbit(d), std::signbit(c.value)) << c.text;
        }
    }
}

}  // namespace
}  // namespace phx
