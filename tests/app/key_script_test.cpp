/*
 * Feeds key scripts to the parser and compares the resulting events, in nanoseconds of virtual
 * time, with hand-worked lists. Waits and taps move a clock forward that starts at zero, and each
 * event takes the time the clock shows when it is reached. Scripts that hold restarts go through
 * parse_key_timeline, which yields one list per start, and KeyRecording is checked for writing the
 * same words back. The last test hands a parsed script to a machine's keypad and steps the
 * machine's time across the edges of a tap.
 */
#include <gtest/gtest.h>

#include "app/keys/key_recording.h"
#include "app/keys/key_script.h"
#include "platform/machine/machine.h"

namespace app {
namespace {

using platform::KeyEvent;

// Nanoseconds in a millisecond: scripts count in milliseconds, events in nanoseconds, so wait 250
// ends at 250 * MS = 250,000,000.
constexpr uint64_t MS = 1'000'000;

// Order counts as well as content: events at the same time must stand in script order. The size
// check comes first because the loop indexes b by the length of a.
bool same(const std::vector<KeyEvent>& a, const std::vector<KeyEvent>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].at_ns != b[i].at_ns || a[i].column != b[i].column || a[i].row != b[i].row ||
            a[i].down != b[i].down)
            return false;
    return true;
}

struct ScriptCase {
    const char* script;
    std::vector<KeyEvent> events;
};

TEST(KeyScript, EventsInVirtualTime) {
    // Waits add up, so "wait 10;wait 20;tap up" presses at 30 ms and releases at 130 ms. Presses
    // without a wait between them share one time. Empty events between semicolons yield nothing,
    // and words and key names match in either case.
    const ScriptCase cases[] = {
        {"", {}},
        {" ; ;", {}},
        {"press 1", {{0, 2, 1, true}}},
        {"wait 250; press CONFIRM; wait 50; release confirm",
         {{250 * MS, 1, 5, true}, {300 * MS, 1, 5, false}}},
        // tap: press, 100 ms held, release, 100 ms before the next event
        {"tap ESC; tap 0",
         {{0, 7, 4, true},
          {100 * MS, 7, 4, false},
          {200 * MS, 1, 1, true},
          {300 * MS, 1, 1, false}}},
        {"wait 10;wait 20;tap up", {{30 * MS, 9, 2, true}, {130 * MS, 9, 2, false}}},
        {"TAP Down", {{0, 9, 3, true}, {100 * MS, 9, 3, false}}},
        {"press del; press f1", {{0, 4, 4, true}, {0, 10, 1, true}}},
        // numbered keys: 20 is column 0 row 7, 38 list down, 39 list up, 50 the last
        {"press K20; press K38; press k39; press K50",
         {{0, 0, 7, true}, {0, 9, 3, true}, {0, 9, 2, true}, {0, 10, 6, true}}},
        // matrix positions
        {"press 0:0; release 15:7", {{0, 0, 0, true}, {0, 15, 7, false}}},
        {"  press   9  ;", {{0, 4, 3, true}}},
        // as --record-keys writes them: a line per event, nanoseconds kept
        {"wait 265.625\npress 6\r\nwait 0.000001\nrelease 6\n",
         {{265'625'000, 3, 3, true}, {265'625'001, 3, 3, false}}},
    };
    for (const ScriptCase& c : cases) {
        const auto parsed = parse_key_script(c.script);
        // Must stop the test on a failure, since the next line dereferences the result.
        ASSERT_TRUE(parsed.ok()) << c.script << ": " << parsed.fault().message;
        EXPECT_TRUE(same(*parsed, c.events)) << c.script;
    }
}

struct BadCase {
    const char* script;
    const char* quoted;  // the event the message must quote
    const char* why;
};

TEST(KeyScript, BadEventsAreNamedWithTheFault) {
    // One bad event fails the whole script, even after good ones: "tap 1; jump 2" yields no events
    // and quotes just the second. A wait takes digits with at most six decimals, as 0.000001 ms is
    // one nanosecond; the twenty-digit wait is beyond what 64 bits hold.
    const BadCase cases[] = {
        {"tap 1; jump 2", "\"jump 2\"", "unknown action"},
        {"press", "\"press\"", "expected a word and one argument"},
        {"press 1 2", "\"press 1 2\"", "expected a word"},
        {"tap K0", "\"tap K0\"", "unknown key \"K0\""},
        {"tap K51", "\"tap K51\"", "unknown key"},
        {"tap 16:0", "\"tap 16:0\"", "a column 0..15 and a row 0..7"},
        {"tap 3:8", "\"tap 3:8\"", "a column 0..15 and a row 0..7"},
        {"tap 10", "\"tap 10\"", "unknown key"},
        {"tap ENTER", "\"tap ENTER\"", "unknown key"},
        {"wait -5", "\"wait -5\"", "not a number of milliseconds"},
        {"wait 1e3", "\"wait 1e3\"", "not a number"},
        {"wait 1.", "\"wait 1.\"", "not a number"},
        {"wait .5", "\"wait .5\"", "not a number"},
        {"wait 1.0000001", "\"wait 1.0000001\"", "not a number"},  // below a nanosecond
        {"wait 99999999999999999999", "\"wait 99999999999999999999\"", "not a number"},
    };
    for (const BadCase& c : cases) {
        const auto parsed = parse_key_script(c.script);
        ASSERT_FALSE(parsed.ok()) << c.script;
        EXPECT_EQ(parsed.fault().status, EXIT_USAGE);
        EXPECT_NE(parsed.fault().message.find("--keys"), std::string::npos);
        EXPECT_NE(parsed.fault().message.find(c.quoted), std::string::npos)
            << parsed.fault().message;
        EXPECT_NE(parsed.fault().message.find(c.why), std::string::npos) << parsed.fault().message;
    }
}

// restart and reset end one start of the device: the events after them are timed from
// the new start, and a recording writes them back so.
TEST(KeyScript, RestartsSplitTheTimelineIntoStarts) {
    // Each restart or reset closes a start and sets the clock back to zero. Three of them make
    // four starts, the last being whatever follows the final one, here nothing.
    const auto starts = parse_key_timeline(
        "wait 50; tap 1; wait 20; restart\n"
        "wait 30; press 2; reset; RESTART");
    ASSERT_TRUE(starts.ok()) << starts.fault().message;
    ASSERT_EQ(starts->size(), 4u);
    const KeyStart& first = (*starts)[0];
    EXPECT_TRUE(same(first.keys, {{50 * MS, 2, 1, true}, {150 * MS, 2, 1, false}}));
    EXPECT_TRUE(first.restarts);
    // 50 waited, 100 held, 100 of gap after the release and 20 waited: 270 ms.
    EXPECT_EQ(first.restart_ns, 270 * MS);
    EXPECT_FALSE(first.to_first_program);
    const KeyStart& second = (*starts)[1];
    EXPECT_TRUE(same(second.keys, {{30 * MS, 2, 2, true}}));
    // No wait stands between the press and the reset, so both fall at 30 ms.
    EXPECT_EQ(second.restart_ns, 30 * MS);
    EXPECT_TRUE(second.to_first_program);
    EXPECT_TRUE((*starts)[2].keys.empty());
    // RESTART follows the reset directly, so this start has no keys and ends at its own time zero.
    EXPECT_EQ((*starts)[2].restart_ns, 0u);
    EXPECT_FALSE((*starts)[3].restarts);
    // A tap cut short by the restart loses its release with the device.
    const auto cut = parse_key_timeline("tap 1; wait 0; restart");
    ASSERT_TRUE(cut.ok());
    // The tap takes its full 200 ms, held time and gap, and wait 0 adds nothing.
    EXPECT_EQ((*cut)[0].restart_ns, 200 * MS);
    EXPECT_FALSE(parse_key_timeline("restart now").ok());

    // Times passed in count from the current start, while the text holds the differences: a key at
    // 50 ms and a restart at 70 ms give "wait 50" and "wait 20". The reset at 30 ms gets no wait
    // line, because the press before it has the same time.
    KeyRecording recording;
    recording.note(50 * MS, MatrixKey{2, 1}, true);
    recording.restarted(70 * MS, false);
    recording.note(30 * MS, MatrixKey{2, 2}, true);
    recording.restarted(30 * MS, true);
    EXPECT_EQ(recording.text(), "wait 50\npress 1\nwait 20\nrestart\nwait 30\npress 2\nreset\n");
}

TEST(KeyScript, ScheduledEventsReachTheMatrixOnTime) {
    platform::Machine machine;
    schedule_keys(machine.keypad(), *parse_key_script("wait 100; tap 5"));
    // Applies what has come due before it looks at column 3, row 2, the place of key 5, so the
    // answer holds for the machine's present time.
    const auto held = [&] {
        machine.keypad().apply_due_events();
        return machine.keypad().is_down(3, 2);
    };
    // Stops 1 ms short of each edge, then steps onto it: the press is due at 100 ms and the
    // release at 200 ms, both inclusive.
    machine.spend(99 * MS);
    EXPECT_FALSE(held());
    machine.spend(1 * MS);
    EXPECT_TRUE(held());
    machine.spend(99 * MS);
    EXPECT_TRUE(held());
    machine.spend(1 * MS);
    EXPECT_FALSE(held());
    EXPECT_TRUE(machine.keypad().timeline_done());
}

}  // namespace
}  // namespace app
