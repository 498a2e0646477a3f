// The device's number rules: integer conversion, floor, power, modulo, text
// to number and number to text; and the same rules reached from scripts,
// through the virtual machine and through the compiler's constant folding.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "ldevnum.h"
#include "lua_test_host.h"

namespace {

// EXPECT_EQ accepts infinity as equal to itself, so INF can stand in the tables; NaN cannot and
// needs isnan.
constexpr float INF = std::numeric_limits<float>::infinity();

// A value out of range becomes 0; it neither wraps nor sticks at the nearest limit. The 16-bit
// range is symmetric: -32767.9 truncates to -32767, but -32768 gives 0 although an int16_t could
// hold it.
TEST(NumberRules, IntegerConversionTruncatesIntoSixteenBits) {
    struct Case {
        float x;
        int16_t expected;
    };
    const Case cases[] = {
        {32767.9f, 32767}, {32768.0f, 0}, {-40000.0f, 0}, {-32767.9f, -32767}, {-32768.0f, 0},
        {2.9f, 2},         {-2.9f, -2},   {INF, 0},       {-INF, 0},           {std::nanf(""), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(number_to_int16(c.x), c.expected) << c.x;
    // -70000.5 is out of range for 16 bits but not for 32, so only its fraction is lost. 3e9 is
    // above 2147483647 and gives 0.
    EXPECT_EQ(number_to_int32(-70000.5f), -70000);
    EXPECT_EQ(number_to_int32(3e9f), 0);
}

TEST(NumberRules, FloorRoundsTowardMinusInfinity) {
    struct Case {
        float x;
        float expected;
    };
    // -2.5 and -0.5 separate floor from truncation, which would give -2 and 0. A negative whole
    // number must stay put instead of dropping by one more.
    const Case cases[] = {{-2.0f, -2.0f}, {-2.5f, -3.0f}, {-0.5f, -1.0f}, {0.5f, 0.0f}, {INF, INF}};
    for (const Case& c : cases) EXPECT_EQ(math_floor(c.x), c.expected) << c.x;
    // NaN compares unequal even to itself, so this case cannot be a row of the table above.
    EXPECT_TRUE(std::isnan(math_floor(std::nanf(""))));
}

TEST(NumberRules, PowerUsesTheIntegerOfTheExponent) {
    struct Case {
        float a, b, expected;
    };
    // The exponent is cut to a 16-bit integer first: 0.5 becomes 0 and 2^0 is 1, 10.9 becomes 10
    // and gives 1024, and 40000 is out of range, so it also counts as 0 and gives 1. A negative
    // exponent yields 0, not a fraction.
    const Case cases[] = {
        {2, 0.5f, 1}, {2, -1, 0},       {2, 40000, 1}, {-2, 3, -8},
        {3, 4, 81},   {2, 10.9f, 1024}, {0, 0, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(math_pow(c.a, c.b), c.expected) << c.a << "^" << c.b;
}

TEST(NumberRules, ModuloUsesTheDeviceFloor) {
    struct Case {
        float a, b, expected;
    };
    // The result is a - floor(a / b) * b and takes the sign of the divisor: for -6 % 4 the floor
    // of -1.5 is -2, so -6 + 8 = 2; for 7 % -3 the floor is -3, so 7 - 9 = -2.
    const Case cases[] = {{-6, 4, 2}, {-6, 2, 0}, {-0.5f, 1, 0.5f}, {5.5f, 2, 1.5f}, {7, -3, -2}};
    for (const Case& c : cases) EXPECT_EQ(math_mod(c.a, c.b), c.expected) << c.a << "%" << c.b;
}

TEST(NumberRules, TextToNumber) {
    struct Case {
        const char* text;
        bool is_number;
        float expected;
    };
    // An exponent without digits counts as zero, so "1e+" is 1, while a lone "." or "0x" has no
    // digit at all and is refused. Too large a value becomes infinity and too small a one 0.
    // "0e999" must stay 0: multiplying zero by an infinite scale would give NaN.
    const Case cases[] = {
        {"0x10", true, 16},    {"  12  ", true, 12},  {"1e", true, 1},     {"1e+", true, 1},
        {"-2.5", true, -2.5f}, {"+7", true, 7},       {"5.", true, 5},     {".25", true, 0.25f},
        {"1e3", true, 1000},   {"2E-2", true, 0.02f}, {"0xff", true, 255}, {"0XFF ", true, 255},
        {"\t3\n", true, 3},    {"1e40", true, INF},   {"1e-60", true, 0},  {"0e999", true, 0},
        {".", false, 0},       {"", false, 0},        {"-", false, 0},     {"  ", false, 0},
        {"1x", false, 0},      {"0x", false, 0},      {"12a", false, 0},   {"inf", false, 0},
        {"nan", false, 0},     {"x10", false, 0},
    };
    for (const Case& c : cases) {
        // No case expects -123, so a conversion that reports success without storing a value is
        // noticed.
        float value = -123.0f;
        EXPECT_EQ(ldev_text_to_number(c.text, &value) != 0, c.is_number) << '"' << c.text << '"';
        // After a refusal only the return value is checked; what the output then holds is left
        // open.
        if (c.is_number) {
            EXPECT_EQ(value, c.expected) << c.text;
        }
    }
}

TEST(NumberRules, TextToNumberScalesInFloatSteps) {
    // 0.1 is 1 / 10 in float; 1e10 is 1 * 10^2 * 10^8 with 10^8 squared from 10^4.
    float value = 0;
    ASSERT_TRUE(ldev_text_to_number("0.1", &value));
    // Compared exactly, with no tolerance: one float division must give the result.
    EXPECT_EQ(value, 1.0f / 10.0f);
    ASSERT_TRUE(ldev_text_to_number("1e10", &value));
    EXPECT_EQ(value, 100.0f * (10000.0f * 10000.0f));
}

TEST(NumberRules, NumberToText) {
    struct Case {
        unsigned precision;
        float x;
        const char* expected;
    };
    // Precision counts significant digits as in %g. 100000000 has nine digits, more than six, and
    // so takes the exponent form; ten digits of 1/3 show where the float departs from the
    // fraction. Precision 0 acts as 1, and the tie 2.5 rounds to the even "2". The sign of a NaN
    // is kept.
    const Case cases[] = {
        {6, 1.0f / 3.0f, "0.333333"},
        {6, 100000000.0f, "1e+08"},
        {10, 1.0f / 3.0f, "0.3333333433"},
        {6, 12.0f, "12"},
        {6, -0.5f, "-0.5"},
        {6, INF, "inf"},
        {6, -INF, "-inf"},
        {6, std::nanf(""), "nan"},
        {6, -std::nanf(""), "-nan"},
        {0, 2.5f, "2"},
    };
    for (const Case& c : cases) {
        char text[LDEV_NUMBER_TEXT_SIZE];
        ldev_number_to_text(text, c.precision, c.x);
        EXPECT_STREQ(text, c.expected) << c.x << " at " << c.precision;
    }
}

// Whole numbers are written without the C library's float printer; what they print must
// stay what %g prints, at the edges of each precision's digits most of all.
TEST(NumberRules, WholeNumbersPrintAsPercentGAtEveryPrecision) {
    // Negative zero has to print as "-0". The literal 16777217 is not representable as a float and
    // rounds to 16777216, the point from which floats can no longer hold every whole number.
    std::vector<float> values = {0.0f, -0.0f, 3.4028235e38f, 16777216.0f, 16777217.0f};
    for (int i = -1100; i <= 1100; ++i) values.push_back(float(i));
    // The notation or the digit count changes around powers of ten: at precision 6, 999999 prints
    // in full and 1000000 as "1e+06". Next to small powers the neighbouring floats are fractions,
    // so those are compared as well.
    for (double power = 1; power <= 1e17; power *= 10) {
        for (float x : {float(power), std::nextafter(float(power), 0.0f),
                        std::nextafter(float(power), INF), float(power) - 1, float(power) + 1}) {
            values.push_back(x);
            values.push_back(-x);
        }
    }
    // Powers of two up to 2^127 are whole numbers of up to 39 digits, more than any precision here
    // can show.
    for (int e = 0; e < 128; ++e) values.push_back(std::ldexp(1.0f, e));
    for (unsigned precision = 0; precision <= 27; ++precision) {
        for (float x : values) {
            char text[LDEV_NUMBER_TEXT_SIZE];
            char expected[64];
            ldev_number_to_text(text, precision, x);
            // Precisions above 25 must print as 25 does, which is why the loop runs on to 27 while
            // the expected text is capped.
            std::snprintf(expected, sizeof expected, "%.*g", int(std::min(precision, 25u)),
                          double(x));
            EXPECT_STREQ(text, expected) << "at precision " << precision;
        }
    }
}

TEST(NumberRules, AnyPrecisionStaysWithinThirtyOneCharacters) {
    // The longest text comes from the tiny negative values at 25 digits: a sign, 25 digits, a
    // point and "e-38" or "e-45" make 1 + 25 + 1 + 4 = 31 characters.
    const float values[] = {-3.4028235e38f, -1.17549435e-38f, -1.0f / 3.0f, -1.4e-45f,
                            123456789.0f};
    for (unsigned precision : {25u, 26u, 60u, 255u}) {
        for (float x : values) {
            // The eight extra bytes are a guard zone: filled with 'X' beforehand, the first one
            // past the official size must still be 'X' afterwards.
            char text[LDEV_NUMBER_TEXT_SIZE + 8];
            std::memset(text, 'X', sizeof text);
            ldev_number_to_text(text, precision, x);
            EXPECT_LE(std::strlen(text), 31u) << text;
            EXPECT_EQ(text[LDEV_NUMBER_TEXT_SIZE], 'X');
        }
    }
}

// The rules as scripts meet them: arithmetic at run time (operands in
// locals the compiler cannot fold), the same expressions folded as
// constants, and conversions through tostring, tonumber and concatenation.
TEST(NumberRules, ScriptsComputeWhatTheRulesSay) {
    LuaTestHost host;
    std::string error = host.run_source(R"(
    local two, half, minus6, four = 2, 0.5, -6, 4
    g.print(two ^ half, 2 ^ 0.5, two ^ -1, 2 ^ 40000, (-2) ^ 3)
    g.print(minus6 % four, -6 % 4, -0.5 % 1, 5.5 % 2)
    g.print(1/3, 100000000, "x" .. 0.1, lib.tonumber("0x10"), lib.tonumber(" 12 "), lib.tonumber("."))
    g.print(("10") + 1, string.rep("ab", 40000) == "", ("abc"):sub(2, 32768 + 2))
  )");
    EXPECT_EQ(error, "");
    // In the last line the count 40000 and the end position 32770 do not fit 16 bits and become 0,
    // so rep and sub both give an empty string; that is why nothing stands between the last tab
    // and the newline.
    EXPECT_EQ(host.output,
              "1\t1\t0\t1\t-8\n"
              "2\t2\t0.5\t1.5\n"
              "0.333333\t1e+08\tx0.1\t16\t12\tnil\n"
              "11\ttrue\t\n");
}

TEST(NumberRules, PrecisionAppliesToEveryConversion) {
    LuaTestHost host;
    // The precision belongs to the state, so it is set once before the run and has to reach both
    // print and the concatenation, which convert numbers on separate paths.
    ldev_set_precision(host.state(), 10);
    EXPECT_EQ(host.run_source("g.print(1/3, '' .. 1/3)"), "");
    EXPECT_EQ(host.output, "0.3333333433\t0.3333333433\n");
    EXPECT_EQ(ldev_precision(host.state()), 10);
}

}  // namespace
