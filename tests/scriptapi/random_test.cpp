/*
 * Checks the random generator at two levels: the bare stepping and seeding functions, then the
 * script function built on them. An independent copy of the step formula predicts each seed, so
 * the tests compare exact states and not just ranges. The script tests read the fixture's seed
 * before and after a call to see whether it moved.
 */
#include "scriptapi/random.h"

#include <gtest/gtest.h>

#include <set>

#include "api_fixture.h"

namespace scriptapi {
namespace {

uint32_t lcg_step(uint32_t seed) {
    return seed * 1103515245u + 12345u;
}

TEST(RandNext, ScalesTheHighSeedWordBelowN) {
    uint32_t seed = 1;
    uint32_t expected_seed = lcg_step(1);
    // From seed 1 the new seed is 1103527590, its high word 16838, and 16838 * 1000 / 65536 gives
    // 256.
    EXPECT_EQ(rand_next(seed, 1000), uint16_t(((expected_seed >> 16) * 1000) >> 16));
    EXPECT_EQ(seed, expected_seed);
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(rand_next(seed, 1), 0);
        EXPECT_EQ(rand_next(seed, 0), 0);
        // The high word is at most 65535, so the scaled result stays below n; for n of 0 or 1 it
        // can only be 0.
        EXPECT_LT(rand_next(seed, 6), 6);
    }
}

TEST(RandSeed, BuildsTheSeedFromThePortsThenSkipsFirstByteSteps) {
    struct Case {
        std::array<uint8_t, 3> ports;
        uint32_t seed_before_steps;
    };
    // The first byte is shifted left by 24 plus the other two: 5, 2, 3 gives 5 << 29.
    const Case cases[] = {
        {{0, 0, 0}, 0},        {{3, 0, 0}, 3u << 24},
        {{5, 2, 3}, 5u << 29}, {{200, 4, 4}, 0},  // shifted past bit 31
        {{7, 255, 0}, 0},
    };
    for (const Case& c : cases) {
        platform::MachineSettings settings;
        settings.seed = c.ports;
        platform::Machine machine(settings);
        uint32_t seed = RAND_INITIAL_SEED;
        rand_seed(seed, machine);
        uint32_t expected = c.seed_before_steps;
        for (int i = 0; i < c.ports[0]; ++i) expected = lcg_step(expected);
        EXPECT_EQ(seed, expected) << int(c.ports[0]) << "," << int(c.ports[1]) << ","
                                  << int(c.ports[2]);
    }
}

using testing::ScriptApiTest;
using testing::Value;

TEST_F(ScriptApiTest, RandomGivesRangesAndStepsOncePerCall) {
    for (int i = 0; i < 100; ++i) EXPECT_EQ(number("random", {1.0}), 0);
    EXPECT_EQ(number("random", {0.0}), 0);
    std::set<double> seen;
    for (int i = 0; i < 300; ++i) {
        uint32_t before = random_seed;
        double r = number("random", {6.0});
        EXPECT_EQ(random_seed, lcg_step(before));
        seen.insert(r);
    }
    EXPECT_EQ(seen, (std::set<double>{0, 1, 2, 3, 4, 5}));
    // A negative n counts as n + 65536; out of range counts as 0.
    EXPECT_GT(number("random", {-1.0}), 6);
    EXPECT_EQ(number("random", {40000.0}), 0);
    // A wrong number of arguments gives no result and must not use up a step.
    uint32_t before = random_seed;
    EXPECT_TRUE(call("random").empty());
    EXPECT_TRUE(call("random", {6.0, 6.0}).empty());
    EXPECT_EQ(random_seed, before);
}

}  // namespace
}  // namespace scriptapi
