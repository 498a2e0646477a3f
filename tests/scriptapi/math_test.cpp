/*
 * Checks the float routines for ln, exp and square root, first directly and then through the
 * script function g.math. The direct tests pin chosen results to their exact bits and compare
 * sweeps of inputs with the double precision library. The fixture tests cover what the script
 * layer adds: choosing the operation by name, converting arguments and wording errors.
 */
#include "scriptapi/math_float.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>

#include "api_fixture.h"

namespace scriptapi {
namespace {

uint32_t bits(float f) {
    return std::bit_cast<uint32_t>(f);
}

// Distance in units of the last place between two positive floats.
int64_t ulps(float a, float b) {
    // Neighbouring positive floats have consecutive bit patterns: 1.0f is 0x3F800000 and the next
    // float 0x3F800001, a distance of 1. Widening to 64 bits keeps the difference signed.
    return std::abs(int64_t(bits(a)) - int64_t(bits(b)));
}

TEST(MathFloat, ResultsAreBitExact) {
    struct Case {
        const char* what;
        float result;
        uint32_t expected;
    };
    // Out-of-range input gives finite results: ln of 0 or below gives one fixed negative value,
    // exp 100 the largest finite float, and the root of a negative number 0.
    const Case cases[] = {
        {"ln 1", math_ln(1.0f), 0x00000000},       {"ln 0", math_ln(0.0f), 0xC2B17218},
        {"ln -5", math_ln(-5.0f), 0xC2B17218},     {"ln 2", math_ln(2.0f), 0x3F317218},
        {"ln 10", math_ln(10.0f), 0x40135D8E},     {"exp 0", math_exp(0.0f), 0x3F800000},
        {"exp 100", math_exp(100.0f), 0x7F7FFFFF}, {"exp -100", math_exp(-100.0f), 0x00000000},
        {"exp -1", math_exp(-1.0f), 0x3EBC5AB2},   {"exp 1", math_exp(1.0f), 0x402DF854},
        {"sqrt 16", math_sqrt(16.0f), 0x40800000}, {"sqrt 2", math_sqrt(2.0f), 0x3FB504F3},
        {"sqrt -4", math_sqrt(-4.0f), 0x00000000},
    };
    for (const Case& c : cases) EXPECT_EQ(bits(c.result), c.expected) << c.what;
}

// The coefficients and the order of the operations keep both functions within a few
// units of the last place of the correctly rounded value over their whole range.
TEST(MathFloat, StaysCloseToTheTrueValues) {
    for (float x = 1e-30f; x < 1e30f; x *= 1.37f) {
        // ln is negative below 1 and ulps expects positive floats, hence the absolute values.
        EXPECT_LE(ulps(std::fabs(math_ln(x)), std::fabs(float(std::log(double(x))))), 2) << x;
    }
    // Across this range the true result is a normal, finite float, so the limits of exp do not
    // come into play.
    for (float x = -87.0f; x < 88.0f; x += 0.173f) {
        EXPECT_LE(ulps(math_exp(x), float(std::exp(double(x)))), 2) << x;
    }
}

using testing::ScriptApiTest;
using testing::Value;

TEST_F(ScriptApiTest, MathSelectsItsOperationByName) {
    struct Case {
        std::vector<Value> args;
        float expected;
    };
    // A missing or nil name means square root, so nil with 9 gives 3. "racine" is another name for
    // "sqrt", and "sin" is accepted but returns -1.
    const Case cases[] = {
        {{std::string("ln"), 1.0}, 0.0f},
        {{std::string("ln"), 0.0}, MINLOG},
        {{std::string("ln"), -5.0}, MINLOG},
        {{std::string("exp"), 0.0}, 1.0f},
        {{std::string("exp"), 100.0}, MAXNUM},
        {{std::string("exp"), -100.0}, 0.0f},
        {{std::string("exp"), -1.0}, std::bit_cast<float>(0x3EBC5AB2u)},
        {{std::string("sqrt"), 16.0}, 4.0f},
        {{std::string("racine"), 16.0}, 4.0f},
        {{std::string("sqrt"), -4.0}, 0.0f},
        {{std::string("sqrt"), std::string("16")}, 4.0f},
        {{std::string("sqrt"), testing::Table{}}, 0.0f},
        {{}, 0.0f},
        {{testing::Nil{}, 9.0}, 3.0f},
        {{std::string("sin"), 1.0}, -1.0f},
    };
    for (const Case& c : cases) EXPECT_EQ(float(number("math", c.args)), c.expected);
}

// Called from C the function has no name to report, hence '?'; called from a script, the message
// names 'math' and starts with chunk and line.
TEST_F(ScriptApiTest, MathRejectsOtherNames) {
    EXPECT_NE(call_error("math", {std::string("cos"), 1.0})
                  .find("bad argument #1 to '?' (invalid option 'cos')"),
              std::string::npos);
    EXPECT_NE(call_error("math", {testing::Table{}}).find("(string expected, got table)"),
              std::string::npos);
    EXPECT_NE(call_error("math", {true}).find("(string expected, got boolean)"), std::string::npos);
    EXPECT_EQ(run_error("g.math('cos', 1)"),
              "test:1: bad argument #1 to 'math' (invalid option 'cos')");
}

}  // namespace
}  // namespace scriptapi
