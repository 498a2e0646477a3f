/*
 * Drives KeystrokeQueue with made-up moments, each a time and an interrupt count, and checks which
 * key it presses or releases at each. Keys go in through type, and advance reports what is to
 * change by the moment it is given. Nothing sleeps, so the results don't depend on the speed of
 * the host.
 */
#include <gtest/gtest.h>

#include "app/frontend/keystroke_queue.h"

namespace app {
namespace {

using std::chrono::milliseconds;

constexpr MatrixKey ONE{2, 1}, EIGHT{4, 2};

// t0 is read once per Clock, so all moments of a test are offsets from one origin.
struct Clock {
    std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
    KeyMoment at(int ms, uint64_t interrupts) { return {t0 + milliseconds(ms), interrupts}; }
};

TEST(KeystrokeQueue, FastTypingIsPlayedOneKeyAtATime) {
    Clock c;
    KeystrokeQueue q;
    q.type(EIGHT, c.at(0, 0));
    q.type(ONE, c.at(10, 0));  // typed before 8 could even be seen
    EXPECT_EQ(q.advance(c.at(10, 0)).press, EIGHT);
    // 8 stays down for 80 ms and two interrupts, whichever comes later.
    EXPECT_FALSE(q.advance(c.at(100, 1)).release);
    EXPECT_FALSE(q.advance(c.at(50, 2)).release);
    // The first moment that meets both limits, 100 ms and two interrupts. The two before it each
    // met just one.
    const auto up = q.advance(c.at(100, 2));
    EXPECT_EQ(up.release, EIGHT);
    EXPECT_FALSE(up.press);  // then a gap as long, with no key down
    // The gap began at 100 ms and interrupt 2. By now 100 ms have passed but only one interrupt,
    // so the 1 still waits.
    EXPECT_FALSE(q.advance(c.at(200, 3)).press);
    EXPECT_EQ(q.advance(c.at(200, 4)).press, ONE);
    EXPECT_EQ(q.advance(c.at(300, 6)).release, ONE);
    const auto after = q.advance(c.at(500, 9));
    EXPECT_FALSE(after.press);
    EXPECT_FALSE(after.release);
}

TEST(KeystrokeQueue, AutoRepeatKeepsTheKeyDownAndClearLetsGo) {
    Clock c;
    KeystrokeQueue q;
    q.type(ONE, c.at(0, 0));
    EXPECT_EQ(q.advance(c.at(0, 0)).press, ONE);
    // Typing the held key again every 30 ms extends the hold instead of queueing a second press.
    // Without that, the key would come up at 90 ms, when 80 ms and nine interrupts have passed.
    for (int ms = 30; ms <= 600; ms += 30) {
        q.type(ONE, c.at(ms, uint64_t(ms / 10)));
        EXPECT_FALSE(q.advance(c.at(ms, uint64_t(ms / 10))).release) << ms;
    }
    EXPECT_EQ(q.advance(c.at(700, 70)).release, ONE);

    q.type(EIGHT, c.at(800, 80));
    EXPECT_EQ(q.advance(c.at(800, 80)).press, EIGHT);
    q.type(ONE, c.at(810, 80));
    // clear returns the key that was down, so the caller can release it.
    EXPECT_EQ(q.clear(), EIGHT);
    EXPECT_FALSE(q.advance(c.at(2000, 200)).press);  // the waiting 1 went too
}

}  // namespace
}  // namespace app
