// The portable number text of the browser build agrees with the standard library's charconv.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include "engine/core/NumberText.h"

namespace engine {
namespace {

// With no format given, to_chars writes the shortest text that reads back as the same value. It
// adds no NUL, so the end comes from `r.ptr`.
template <typename T>
std::string charconv(T v) {
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// Across the whole range of bit patterns, sampled.
template <typename T, typename Bits>
void expectSampledMatch(Bits (*next)(std::mt19937_64&)) {
    // A fixed seed gives the same 20000 patterns on each run, so a failure can be repeated.
    std::mt19937_64 rng(5);
    for (int i = 0; i < 20000; ++i) {
        const Bits bits = next(rng);
        T v = 0;
        // `Bits` has to be as wide as `T`: 32 bits for float, 64 for double.
        std::memcpy(&v, &bits, sizeof v);
        if (v != v) continue;  // NaN has no one text
        ASSERT_EQ(portable::shortestTextBySearch(v), charconv(v)) << bits;
    }
}

TEST(NumberText, ShortestTextMatchesCharconv) {
    const float table[] = {0.1f,  9.95f, 300.0f, 1e10f,   1.5e-7f, -2.25f, 123456.7f, 1e-45f,
                           3e38f, 0.0f,  -0.0f,  1234567, 0.001f,  1e21f,  65536.0f,  0.3f};
    for (float v : table) EXPECT_EQ(portable::shortestTextBySearch(v), charconv(v)) << v;
    // The plus turns the lambda into a plain function pointer, without which `Bits` could not be
    // deduced.
    expectSampledMatch<float>(+[](std::mt19937_64& r) { return std::uint32_t(r()); });
}

TEST(NumberText, ShortestDoubleTextMatchesCharconv) {
    // Game times are sums of float frame times; the extremes write out to 330 characters.
    const double table[] = {
        0.1,   1.0 / 60 * 7, 12.016666666666667,   5e-324, 1.7976931348623157e308,
        1e308, 1e-300,       123456789012345678.0, -0.0,   0.0,
        1e21,  1e22,         0.30000000000000004,  2.5};
    for (double v : table) EXPECT_EQ(portable::shortestTextBySearch(v), charconv(v)) << v;
    expectSampledMatch<double>(+[](std::mt19937_64& r) { return std::uint64_t(r()); });
}

TEST(NumberText, GeneralTextMatchesPrintf) {
    for (float v : {0.5f, 1.0f / 3.0f, 1234567.0f, 1e-5f, 12345678.0f, -2.5f, 0.0f}) {
        char buf[64];
        // At 7 digits 1234567 stays as it is, while 12345678 becomes 1.234568e+07 and 1e-5 becomes
        // 1e-05, so both notations are covered.
        std::snprintf(buf, sizeof buf, "%.7g", double(v));
        EXPECT_EQ(generalText(v, 7), buf) << v;
    }
}

TEST(NumberText, ParsesWhatCharconvParsesAndRefusesTheRest) {
    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    // strtod by itself would take " 1", "+1", "0x10" and "inf"; the portable parser must turn them
    // down as charconv does.
    const Case cases[] = {{"2.5", true, 2.5}, {"-0.125", true, -0.125}, {"1e3", true, 1000.0},
                          {".5", true, 0.5},  {"3", true, 3.0},         {"", false, 0},
                          {" 1", false, 0},   {"1 ", false, 0},         {"+1", false, 0},
                          {"0x10", false, 0}, {"inf", false, 0},        {"1.2.3", false, 0},
                          {"1e", false, 0},   {"-", false, 0},          {"--1", false, 0}};
    for (const Case& c : cases) {
        // The flag shares its name with the namespace. Before `::` only namespaces and types are
        // looked up, so `portable::` still means the namespace.
        for (bool portable : {false, true}) {
            // No case expects -99, so a parser that reports success without storing a value is
            // caught.
            double v = -99.0;
            const bool ok =
                portable ? portable::parseNumberByStrtod(c.text, v) : parseNumber(c.text, v);
            EXPECT_EQ(ok, c.ok) << '"' << c.text << "\" portable " << portable;
            if (c.ok) {
                EXPECT_EQ(v, c.value) << c.text;
            }
        }
    }
}

}  // namespace
}  // namespace engine
