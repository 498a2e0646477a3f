// The debugger at the keyboard, end to end: nimbaro run --debug headless (each stop on
// standard error) and in the terminal under tmux, driven by its keys.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "nimbaro_process.h"
#include "tmux_session.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::tmux_present;
using testing_support::TmuxSession;
using testing_support::write_text;

// The pane's command: nimbaro with `args' in `dir', then "DONE" once it has ended.
std::string pane_command(const std::string& dir, const std::string& args) {
    // The exit status goes to a file before DONE is printed, so a test that has seen DONE can read
    // the file at once. The sleep keeps the pane open long enough for its last screen to be read,
    // and XDG_DATA_HOME keeps the program's data inside the scratch folder.
    return "cd " + dir + " && COLORTERM=truecolor LANG=C.UTF-8 XDG_DATA_HOME=" + dir + " " +
           NIMBARO_EXE " " + args + "; echo EXIT=$? > " + dir + "/exit; echo DONE; sleep 60";
}

// Line numbers matter below.
const char* const ADDER = R"(local function add(a, b)
  local s = a + b
  return s
end
local total = 0
for i = 1, 3 do
  total = add(total, i)
end
g.print(total)
)";

// The condition holds for two of the three calls: b is 1, 2 and 3 in turn, so the run stops twice
// and then goes on by itself to print 0 + 1 + 2 + 3 = 6.
TEST(DebuggerCommand, HeadlessStopsAreReportedAndTheRunGoesOn) {
    const std::string dir = scratch_folder("debugger-headless");
    write_text(dir + "/add.lua", ADDER);
    // The inner quotes keep the shell from taking the > of the condition as a redirection.
    const auto r = run_nimbaro("run " + dir + "/add.lua --display none --break 'add.lua:2:b >= 2'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("6"), std::string::npos);
    const std::string stop = "DEBUG stopped (breakpoint) at " + dir + "/add.lua:2";
    const size_t first = r.err.find(stop);
    ASSERT_NE(first, std::string::npos) << r.err;
    // Searching from first + 1 demands a second report and cannot find the first one again.
    EXPECT_NE(r.err.find(stop, first + 1), std::string::npos);  // b = 2 and b = 3
    EXPECT_NE(r.err.find("  b = 2\n"), std::string::npos);
    EXPECT_NE(r.err.find("  b = 3\n"), std::string::npos);
    // The call with b = 1 fails the condition and must leave no trace in the report.
    EXPECT_EQ(r.err.find("  b = 1\n"), std::string::npos);
    EXPECT_NE(r.err.find(">    2   local s = a + b"), std::string::npos);  // the source line
}

TEST(DebuggerCommand, ErrorStopsAtTheFaultingLine) {
    const std::string dir = scratch_folder("debugger-error");
    write_text(dir + "/bad.lua", "local t = {}\nlocal n = 4\nlocal v = t.x.y + n\n");
    const auto r = run_nimbaro("run " + dir + "/bad.lua --display none --debug");
    EXPECT_EQ(r.status, 3);
    // The searches below start from this position, so the message and the local must come after
    // the stop's heading.
    const size_t stop = r.err.find("DEBUG stopped (error) at " + dir + "/bad.lua:3");
    ASSERT_NE(stop, std::string::npos) << r.err;
    EXPECT_NE(r.err.find("attempt to index field 'x' (a nil value)", stop), std::string::npos);
    EXPECT_NE(r.err.find("  n = 4\n", stop), std::string::npos);
}

TEST(DebuggerCommand, BreakOptionsAreChecked) {
    for (const char* bad : {"add.lua", "add.lua:", "add.lua:x", ":3", "add.lua:0"}) {
        SCOPED_TRACE(bad);
        const auto r =
            run_nimbaro(std::string("run nothing.lua --display none --break '") + bad + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find("--break:"), std::string::npos) << r.err;
    }
}

// Follows one paused run through the loop of ADDER by keys alone. Every key waits for its stop to
// appear before the next is sent, because the pane is updated by another process.
TEST(DebuggerTerminal, BreakpointStepsAndBreakpointsSetWhilePaused) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("debugger-terminal");
    write_text(dir + "/add.lua", ADDER);
    TmuxSession pane("debugger", 200, 50,
                     pane_command(dir, "run add.lua --display terminal --break add.lua:2"));
    ASSERT_TRUE(pane.wait_for("DEBUG stopped (breakpoint) at add.lua:2")) << pane.screen();
    EXPECT_NE(pane.screen().find("a = 0"), std::string::npos) << pane.screen();
    EXPECT_NE(pane.screen().find("b = 1"), std::string::npos);
    EXPECT_NE(pane.screen().find("1 main chunk  add.lua:7"), std::string::npos);

    struct Step {
        const char* key;
        const char* stop;
    };
    const Step steps[] = {
        {"n", "(step) at add.lua:3"},       {"n", "(step) at add.lua:7"},
        {"s", "(step) at add.lua:6"},       {"s", "(step) at add.lua:7"},
        {"s", "(breakpoint) at add.lua:2"},  // a step that ends on a breakpoint names it
        {"o", "(step) at add.lua:7"},
    };
    for (const Step& s : steps) {
        pane.keys(s.key);
        EXPECT_TRUE(pane.wait_for(std::string("DEBUG stopped ") + s.stop)) << s.key << "\n"
                                                                           << pane.screen();
    }
    // The breakpoint at 2 is cleared, one at 9 is set: the run stops there next.
    pane.keys("b 2 Enter");
    ASSERT_TRUE(pane.wait_for("breakpoint cleared at add.lua:2")) << pane.screen();
    pane.keys("b 9 Enter");
    // The same b command sets a breakpoint on a line that has none and clears it on one that has.
    ASSERT_TRUE(pane.wait_for("breakpoint set at add.lua:9")) << pane.screen();
    pane.keys("m page1 Enter");
    // The memory view is recognised by the address that page1 stands for.
    ASSERT_TRUE(pane.wait_for("1A600 ")) << pane.screen();
    pane.keys("c");
    ASSERT_TRUE(pane.wait_for("DEBUG stopped (breakpoint) at add.lua:9")) << pane.screen();
    EXPECT_NE(pane.screen().find("total = 6"), std::string::npos) << pane.screen();
    pane.keys("c");
    ASSERT_TRUE(pane.wait_for("DONE")) << pane.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
}

// Draws dots from the random generator for a while, waiting between them.
const char* const DOTS = R"(for i = 1, 60 do
  local x = g.random(128)
  local y = g.random(64)
  g.pixl(x, y, 1)
  g.wait(1)
end
)";

// Runs the same script twice with the same seed, once straight through without a display and once
// paused, stepped and continued in the terminal, and demands the same final picture from both.
TEST(DebuggerTerminal, APausedRunEndsAsAnUnpausedOne) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("debugger-pause");
    write_text(dir + "/dots.lua", DOTS);
    const std::string common = "run dots.lua --seed 1,2,3 --screenshot ";
    // This run does not start in the scratch folder, so its paths are given in full; the pane
    // changes into the folder first and uses plain names.
    const auto plain = run_nimbaro("run " + dir +
                                   "/dots.lua --seed 1,2,3 --display none "
                                   "--screenshot " +
                                   dir + "/plain.pgm");
    ASSERT_EQ(plain.status, 0) << plain.err;

    TmuxSession pane("debugger-pause", 200, 50,
                     pane_command(dir, common + "paused.pgm --display terminal --debug"));
    ASSERT_TRUE(pane.wait_for(" nimbaro")) << pane.screen();
    // Lets the script get into its loop, so that the pause falls among the dots and not before the
    // first.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    pane.keys("F6");
    // No line number is expected, since the pause may land on any line of the loop.
    ASSERT_TRUE(pane.wait_for("DEBUG stopped (pause) at dots.lua:")) << pane.screen();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // real time, not the device's
    pane.keys("s");
    ASSERT_TRUE(pane.wait_for("DEBUG stopped (step)")) << pane.screen();
    pane.keys("c");
    // The rest of the 60 waits still has to pass, hence a limit of its own.
    ASSERT_TRUE(pane.wait_for("DONE", std::chrono::seconds(60))) << pane.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    // Each dot takes two random numbers, so a pause that used up or lost one would move the dots
    // drawn after it and the files would differ.
    EXPECT_EQ(read_text(dir + "/paused.pgm"), read_text(dir + "/plain.pgm"));
}

}  // namespace
}  // namespace app
