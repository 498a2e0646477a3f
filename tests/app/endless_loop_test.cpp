// Scripts that never end by themselves: every loop of the language with an empty body
// and a condition that never lets it go. Each must still be stopped by --timeout, by
// closing the window and by Ctrl-C in the terminal, and the save it made before looping
// must be in the store afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include <unistd.h>

#include "nimbaro_process.h"
#include "tmux_session.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

struct LoopForm {
    const char* what;
    const char* source;
};

const LoopForm LOOP_FORMS[] = {
    {"while true", "while true do end"},
    {"while on an equality", "local x = 1 while x == x do end"},
    {"while on a less-than", "local x = 1 while 0 < x do end"},
    {"while on a less-or-equal", "local x = 1 while x <= 1 do end"},
    {"while on a value", "local x = 1 while x do end"},
    {"while on an and", "local x, y = 1, 2 while x and y do end"},
    {"repeat until false", "repeat until false"},
    {"repeat on a counter", "local x = 0 repeat x = x + 1 until x < 0"},
    {"repeat on an inequality", "local x = 1 repeat until x ~= x"},
    {"repeat until a key", "repeat until __dev.key(36)"},
    {"repeat on an or", "local x repeat until x or nil"},
    {"numeric for up to infinity", "for i = 1, 1 / 0 do end"},
    {"numeric for down to minus infinity", "for i = 0, -1 / 0, -1 do end"},
    {"generic for over a Lua function", "for v in function() return 1 end do end"},
    {"generic for over a script function", "for v in g.save, 1, 1 do end"},
    {"a break never taken", "local x = 1 while true do if x < 0 then break end end"},
    {"a break in a repeat", "local x = 1 repeat if x ~= x then break end until false"},
    {"a loop around a loop that ends", "while true do repeat until true end"},
    {"a loop around a break taken", "while true do for i = 1, 10 do break end end"},
};
constexpr int FORM_COUNT = sizeof LOOP_FORMS / sizeof LOOP_FORMS[0];

// Kills a run that does not stop, so that the failure is a status, not a hung suite.
const std::string GUARD = "timeout -k 2 20 ";

std::string form_name(int i) {
    return "LOOP" + std::to_string(i);
}

// Writes the script and a fresh store for every form into dir: LOOPi.lua, LOOPi.store.
void write_forms(const std::string& dir) {
    for (int i = 0; i < FORM_COUNT; ++i) {
        write_text(dir + "/" + form_name(i) + ".lua",
                   std::string("g.save(1, 1, 42)\n") + LOOP_FORMS[i].source + "\n");
        ASSERT_EQ(run_nimbaro("store new " + dir + "/" + form_name(i) + ".store").status, 0);
    }
}

// The first number of save slot 1 in the form's store.
std::string first_save(const std::string& dir, int i) {
    const std::string out = run_nimbaro("store saves " + dir + "/" + form_name(i) + ".store 1").out;
    return out.substr(0, out.find('\n'));
}

std::string run_args(const std::string& dir, int i, const std::string& display) {
    return "run " + dir + "/" + form_name(i) + ".lua --store " + dir + "/" + form_name(i) +
           ".store --display " + display;
}

TEST(EndlessLoops, StopAtTheTimeoutWithTheirSavesKept) {
    const std::string dir = scratch_folder("endless-timeout");
    write_forms(dir);
    for (int i = 0; i < FORM_COUNT; ++i) {
        SCOPED_TRACE(LOOP_FORMS[i].what);
        const auto r = run_nimbaro(run_args(dir, i, "none") + " --timeout 300", GUARD);
        EXPECT_EQ(r.status, 124) << r.err;
        EXPECT_NE(r.err.find("stopped by --timeout"), std::string::npos) << r.err;
        EXPECT_EQ(first_save(dir, i), "42");
    }
}

// The natural way to wait for a key: the loop must let the machine deliver it.
TEST(EndlessLoops, AKeyEndsALoopThatWaitsForIt) {
    const std::string dir = scratch_folder("endless-key");
    write_text(dir + "/wait.lua", "repeat until __dev.key(36)\ng.print('pressed')\n");
    const auto r = run_nimbaro("run " + dir +
                                   "/wait.lua --display none --timeout 5000 "
                                   "--keys 'wait 300; press K36'",
                               GUARD);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "execution:pressed");
}

TEST(EndlessLoops, StopWhenTheWindowIsClosedWithTheirSavesKept) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed";
    if (std::string(NIMBARO_CLOSE_WINDOW).empty())
        GTEST_SKIP() << "the window closer was not built (no X11 development files)";
    const std::string dir = scratch_folder("endless-window");
    write_forms(dir);
    // One X server for all forms: each run's window is asked to close once its title
    // says the interpreter runs the script; the run's status and the closer's follow in
    // LOOPi.status.
    std::string script;
    for (int i = 0; i < FORM_COUNT; ++i) {
        const std::string base = dir + "/" + form_name(i);
        script += GUARD + NIMBARO_EXE " " + run_args(dir, i, "window") + " >" + base +
                  ".out 2>&1 &\np=$!\n" NIMBARO_CLOSE_WINDOW " 'VALDRUNE - " + form_name(i) +
                  "' 10\nc=$?\nwait $p\necho \"$? $c\" >" + base + ".status\n";
    }
    write_text(dir + "/close-each.sh", script);
    // Server numbers away from xvfb-run's usual first choice, so that runs at the same
    // time do not race for one.
    const std::string server = std::to_string(200 + getpid() % 500);
    ASSERT_EQ(std::system((testing_support::under_virtual_x_server(dir, "640x480x24", server) +
                           " sh " + dir + "/close-each.sh")
                              .c_str()),
              0);
    for (int i = 0; i < FORM_COUNT; ++i) {
        SCOPED_TRACE(LOOP_FORMS[i].what);
        const std::string base = dir + "/" + form_name(i);
        EXPECT_EQ(read_text(base + ".status"), "130 0\n") << read_text(base + ".out");
        EXPECT_NE(read_text(base + ".out").find("stopped by the user"), std::string::npos);
        EXPECT_EQ(first_save(dir, i), "42");
    }
}

// The terminal sends SIGINT for Ctrl-C to its foreground processes; the pane's own shell
// only traps it, so it goes on to the next form. (No time-out guard here: it would pass
// the signal on as a second Ctrl-C. A run that never stops ends with the tmux server.)
TEST(EndlessLoops, StopAtCtrlCInTheTerminalWithTheirSavesKept) {
    if (!testing_support::tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("endless-terminal");
    write_forms(dir);
    std::string script = "trap true INT\ncd " + dir + "\n";
    for (int i = 0; i < FORM_COUNT; ++i) {
        const std::string base = dir + "/" + form_name(i);
        script += "COLORTERM=truecolor " NIMBARO_EXE " " + run_args(dir, i, "terminal") + " 2>" +
                  base + ".err\necho $? >" + base + ".status\n";
    }
    script += "sleep 60\n";
    write_text(dir + "/interrupt-each.sh", script);
    testing_support::TmuxSession tmux("endless", 140, 40, "sh " + dir + "/interrupt-each.sh");
    ASSERT_TRUE(tmux.started());
    for (int i = 0; i < FORM_COUNT; ++i) {
        SCOPED_TRACE(LOOP_FORMS[i].what);
        const std::string base = dir + "/" + form_name(i);
        // The status line names the interpreter and the script once it runs.
        ASSERT_TRUE(tmux.wait_for("VALDRUNE  " + form_name(i) + " ")) << tmux.screen();
        // Nothing on the screen tells that the save is made and the loop entered; the
        // script does both within its first instructions.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        tmux.keys("C-c");
        // The pane's shell writes the status line once the run has ended.
        ASSERT_TRUE(testing_support::TmuxSession::wait_until(
            [&] {
                const std::string status = read_text(base + ".status");
                return !status.empty() && status.back() == '\n';
            },
            std::chrono::seconds(25)));
        EXPECT_EQ(read_text(base + ".status"), "130\n");
        EXPECT_NE(read_text(base + ".err").find("stopped by the user"), std::string::npos)
            << read_text(base + ".err");
        EXPECT_EQ(first_save(dir, i), "42");
    }
}

}  // namespace
}  // namespace app
