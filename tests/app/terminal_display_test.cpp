// The terminal display as a user sees it, in a real terminal: nimbaro runs inside tmux,
// keys are typed with send-keys and the screen is read back with capture-pane. Runs in
// real time (the terminal display paces the machine), so it takes a few seconds.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <thread>
#include <vector>

#include "nimbaro_process.h"
#include "tmux_session.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::scratch_folder;

// The background luminance of every cell of a `capture-pane -e` screen, row by row, read
// from the 24-bit colour sequences nimbaro sends (tmux carries colours across lines).
std::vector<std::vector<int>> cell_backgrounds(const std::string& screen) {
    std::vector<std::vector<int>> rows(1);
    int bg = -1;
    for (size_t i = 0; i < screen.size();) {
        if (screen[i] == '\n') {
            rows.emplace_back();
            ++i;
        } else if (screen[i] == '\x1b') {
            const size_t end = screen.find('m', i);
            if (end == std::string::npos) break;
            const std::string codes = screen.substr(i, end - i);
            if (codes == "\x1b[0" || codes == "\x1b[") bg = -1;
            const size_t at = codes.find("48;2;");
            if (at != std::string::npos) bg = std::stoi(codes.substr(at + 5));
            i = end + 1;
        } else {
            // One cell per character: skip the continuation bytes of UTF-8.
            if ((uint8_t(screen[i]) & 0xC0) != 0x80) rows.back().push_back(bg);
            ++i;
        }
    }
    return rows;
}

// The launcher's menu is up (not its splash): the shaft of its scroll arrow, two black
// pixel columns at x = 122, 123 from row 24 to row 41, is on the screen.
bool menu_shown(const std::string& screen, bool sextants) {
    const auto rows = cell_backgrounds(screen);
    const size_t column = sextants ? 61 : 122;
    const size_t first = sextants ? 9 : 13, last = sextants ? 14 : 21;  // pane rows
    for (size_t r = first; r <= last; ++r)
        if (r >= rows.size() || rows[r].size() <= column || rows[r][column] != 16) return false;
    return true;
}

using testing_support::tmux_present;
using Tmux = testing_support::TmuxSession;

// Until the launcher's menu is up, past its splash.
bool wait_for_menu(Tmux& tmux, bool sextants = false) {
    return Tmux::wait_until([&] { return menu_shown(tmux.screen(true), sextants); },
                            std::chrono::seconds(30));
}

// The pane's command: nimbaro (its process id in the file pid), then its exit status
// and the terminal settings it left.
std::string session_command(const std::string& dir, const std::string& args,
                            const std::string& environment = "LANG=C.UTF-8") {
    return "cd " + dir + " && COLORTERM=truecolor XDG_DATA_HOME=" + dir + " " + environment +
           " sh -c \"echo \\$\\$ > pid; exec " NIMBARO_EXE " " + args + "\"; echo EXIT=$? > " +
           dir + "/exit; stty -a > " + dir + "/stty; echo DONE; sleep 60";
}

TEST(TerminalDisplay, DrawsTheLcdAndTakesKeysUntilEsc) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-boot");
    std::filesystem::copy_file(NIMBARO_DEMO_STORE, dir + "/demo.store");
    Tmux tmux("boot", 140, 40, session_command(dir, "boot --store demo.store --display terminal"));

    ASSERT_TRUE(tmux.wait_for(" nimbaro  TAVERLIN")) << tmux.screen();
    ASSERT_TRUE(wait_for_menu(tmux)) << tmux.screen();  // past the splash
    const std::string menu = tmux.screen(true);
    // 32 rows of 128 half blocks, in 24-bit greys: paper and ink.
    size_t blocks = 0;
    for (size_t at = menu.find("\u2580"); at != std::string::npos; at = menu.find("\u2580", at + 1))
        ++blocks;
    EXPECT_EQ(blocks, 128u * 32u);
    EXPECT_NE(menu.find("\x1b[48;2;232;232;232m"), std::string::npos);  // paper
    EXPECT_NE(menu.find("38;2;16;16;16m"), std::string::npos);          // full ink in grey mode

    tmux.keys("3");  // TEXTLC, the third line of the menu
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    // Each step waits for the picture to answer the keys before and hold still: the
    // demo's menu, then the number prompt, the root, and the menu again.
    ASSERT_TRUE(tmux.wait_for_change(menu)) << tmux.screen();
    // Its square root: the digits typed all at once still arrive one by one.
    std::string shown = tmux.screen(true);
    tmux.keys("3");
    ASSERT_TRUE(tmux.wait_for_change(shown)) << tmux.screen();
    shown = tmux.screen(true);
    tmux.keys("1 6 9 Enter");
    ASSERT_TRUE(tmux.wait_for_change(shown)) << tmux.screen();
    shown = tmux.screen(true);
    tmux.keys("Enter");
    ASSERT_TRUE(tmux.wait_for_change(shown)) << tmux.screen();
    tmux.keys("Escape");  // leaves the text demo: "bye", and the menu comes back
    ASSERT_TRUE(tmux.wait_for(" nimbaro  TAVERLIN")) << tmux.screen();
    ASSERT_TRUE(wait_for_menu(tmux)) << tmux.screen();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();

    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    // The terminal is back in its usual mode, and the console text follows the picture.
    const std::string stty = read_text(dir + "/stty");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
    const std::string after = tmux.screen();
    EXPECT_NE(after.find("execution:== TEXT DEMO =="), std::string::npos) << after;
    EXPECT_NE(after.find("sqrt 169"), std::string::npos) << after;
    EXPECT_NE(after.find("= 13"), std::string::npos) << after;
    EXPECT_NE(after.find("bye"), std::string::npos) << after;
    // The console text ends its line: the next output starts on a line of its own.
    EXPECT_NE(after.find("bye\nDONE"), std::string::npos) << after;
    EXPECT_EQ(after.find("\u2580"), std::string::npos);  // the alternate screen is gone
}

// Ctrl-C reaches nimbaro as SIGINT (the terminal keeps generating signals); it is sent
// to nimbaro alone here, so the shell of the pane stays to report.
TEST(TerminalDisplay, InterruptEndsTheRunAndRestoresTheTerminal) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-interrupt");
    std::filesystem::copy_file(NIMBARO_DEMO_STORE, dir + "/demo.store");
    Tmux tmux("interrupt", 140, 40,
              session_command(dir, "boot --store demo.store --display terminal"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  TAVERLIN")) << tmux.screen();
    ASSERT_EQ(std::system(("kill -INT $(cat " + dir + "/pid)").c_str()), 0);
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=130\n");
    const std::string stty = read_text(dir + "/stty");
    EXPECT_NE(stty.find(" icanon"), std::string::npos) << stty;
    EXPECT_NE(stty.find(" echo "), std::string::npos) << stty;
}

TEST(TerminalDisplay, FitsAnEightyByTwentyFourTerminalInSextants) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-80x24");
    std::filesystem::copy_file(NIMBARO_DEMO_STORE, dir + "/demo.store");
    Tmux tmux("eighty", 80, 24, session_command(dir, "boot --store demo.store --display terminal"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  TAVERLIN")) << tmux.screen();
    ASSERT_TRUE(wait_for_menu(tmux, true)) << tmux.screen();
    const std::string menu = tmux.screen();
    EXPECT_NE(menu.find("\U0001FB02"), std::string::npos) << menu;  // sextant characters
    EXPECT_EQ(menu.find("\u2580"), std::string::npos);              // no half blocks
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
}

TEST(TerminalDisplay, SaysWhatSizeItNeeds) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-small");
    Tmux tmux("small", 60, 20, session_command(dir, "boot --display terminal 2> err"));
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=1\n");
    EXPECT_NE(read_text(dir + "/err")
                  .find("needs a terminal of at least 64 x 23 characters (128 x 33 for "
                        "half blocks); this one has 60 x 20"),
              std::string::npos)
        << read_text(dir + "/err");
}

// Keys typed in the terminal, recorded in virtual time, played again headless with the
// same seed: the run ends at the same moment with the same picture. The script moves a
// dot by the digit keys and sprinkles random pixels, so both the keys' moments and the
// random numbers show in the picture.
TEST(TerminalDisplay, RecordedKeysReplayHeadlessToTheSamePicture) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-record");
    testing_support::write_text(
        dir + "/dot.lua",
        "g.setcolor(1)\n"
        "local x, y, n = 64, 32, 0\n"
        "while not __dev.key(36) do\n"
        "  if __dev.key(11) then x = x - 1 end\n"
        "  if __dev.key(13) then x = x + 1 end\n"
        "  if __dev.key(7) then y = y - 1 end\n"
        "  if __dev.key(17) then y = y + 1 end\n"
        "  g.pixl(x, y, 4)\n"
        "  n = n + 1\n"
        "  if n % 5 == 0 then g.pixl(g.random(128) + 1, g.random(64) + 1, 2) end\n"
        "  __dev.show()\n"
        "  g.wait(1)\n"
        "end\n");
    Tmux tmux("record", 140, 40,
              session_command(dir,
                              "run dot.lua --display terminal --seed 1,2,3 --record-keys "
                              "keys.txt --screenshot live.png"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    for (const char* key : {"6", "6", "6", "2", "2", "4", "8", "8", "8", "6"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        tmux.keys(key);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    const std::string keys = read_text(dir + "/keys.txt");
    EXPECT_NE(keys.find("press 6\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("press ESC\n"), std::string::npos) << keys;

    const auto replay = testing_support::run_nimbaro(
        "run " + dir + "/dot.lua --display none --seed 1,2,3 --timeout 600000 --keys @" + dir +
        "/keys.txt --screenshot " + dir + "/replay.png");
    EXPECT_EQ(replay.status, 0) << replay.err;
    EXPECT_EQ(read_text(dir + "/replay.png"), read_text(dir + "/live.png"));
}

// A recording keeps the whole session: F5 in the middle is written as "restart" at its
// moment, and the replay starts the script again there, so the keys after it land in
// the second start as they did live, and the first start's picture is gone as it was.
TEST(TerminalDisplay, RecordingKeepsTheSessionAcrossF5) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-record-restart");
    testing_support::write_text(
        dir + "/dot.lua",
        "g.setcolor(1)\n"
        "local x, n = 64, 0\n"
        "while not __dev.key(36) do\n"
        "  if __dev.key(11) then x = x - 1 end\n"
        "  if __dev.key(13) then x = x + 1 end\n"
        "  g.pixl(x, 32, 4)\n"
        "  n = n + 1\n"
        "  if n % 5 == 0 then g.pixl(g.random(128) + 1, g.random(64) + 1, 2) end\n"
        "  __dev.show()\n"
        "  g.wait(1)\n"
        "end\n"
        "g.print(n)\n");
    Tmux tmux("record-restart", 140, 40,
              session_command(dir,
                              "run dot.lua --display terminal --seed 4,5,6 --record-keys "
                              "keys.txt --screenshot live.png"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    for (const char* key : {"6", "6", "4", "F5", "4", "4", "6"}) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        tmux.keys(key);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    const std::string keys = read_text(dir + "/keys.txt");
    const size_t restart = keys.find("\nrestart\n");
    ASSERT_NE(restart, std::string::npos) << keys;
    EXPECT_NE(keys.find("press 6\n"), std::string::npos) << keys;
    EXPECT_NE(keys.find("press 4\n", restart), std::string::npos) << keys;

    const auto replay = testing_support::run_nimbaro(
        "run " + dir + "/dot.lua --display none --seed 4,5,6 --timeout 600000 --keys @" + dir +
        "/keys.txt --screenshot " + dir + "/replay.png");
    EXPECT_EQ(replay.status, 0) << replay.err;
    // The same count of loops at the end, in the console text after the picture.
    ASSERT_FALSE(replay.out.empty());
    EXPECT_NE(tmux.screen().find(replay.out + "\nDONE"), std::string::npos) << replay.out << "\n"
                                                                            << tmux.screen();
    EXPECT_EQ(read_text(dir + "/replay.png"), read_text(dir + "/live.png"));
}

// F5 starts the running script again on the same store, the terminal staying open: the
// script counts its starts in a save slot.
TEST(TerminalDisplay, F5RestartsTheScriptOnTheSameStore) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-restart");
    testing_support::write_text(dir + "/count.lua",
                                "g.save(1, 1, g.save(1, 1) + 1)\n"
                                "while not __dev.key(36) do g.wait(1) end\n");
    ASSERT_EQ(testing_support::run_nimbaro("store new " + dir + "/s.store").status, 0);
    Tmux tmux("restart", 140, 40,
              session_command(dir, "run count.lua --store s.store --display terminal"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    // The screen shows no count; the periodic write-back brings each start's count into
    // the image, so the waits read it there.
    const auto count_is = [&](const std::string& n) {
        return Tmux::wait_until(
            [&] {
                return testing_support::run_nimbaro("store saves " + dir + "/s.store 1")
                           .out.substr(0, n.size() + 1) == n + "\n";
            },
            std::chrono::seconds(20));
    };
    ASSERT_TRUE(count_is("1"));
    tmux.keys("F5");
    ASSERT_TRUE(count_is("2"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    EXPECT_EQ(testing_support::run_nimbaro("store saves " + dir + "/s.store 1").out.substr(0, 2),
              "2\n");
}

// The footer's memory figures, in KiB: in use and the high-water mark; -1 when not shown.
std::pair<double, double> footer_memory(const std::string& screen) {
    std::smatch m;
    if (!std::regex_search(screen, m, std::regex(R"( mem ([0-9.]+)K  max ([0-9.]+)K/43K  store)")))
        return {-1, -1};
    return {std::stod(m[1]), std::stod(m[2])};
}

// The footer follows the device while it runs: the memory in use rises with a table the
// script grows and falls once it lets it go and collects, the high-water mark stays;
// pausing and fast-forward show there too.
TEST(TerminalDisplay, FooterFollowsTheScriptsMemoryAndShowsPauseAndFast) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-footer");
    testing_support::write_text(dir + "/grow.lua",
                                "local t = {}\n"
                                "for i = 1, 3000 do t[i] = i end\n"
                                "while not __dev.key(13) do g.wait(1) end\n"
                                "t = nil\n"
                                "lib.collectgarbage('collect')\n"
                                "while not __dev.key(36) do g.wait(1) end\n");
    Tmux tmux("footer", 140, 40, session_command(dir, "run grow.lua --display terminal"));
    std::pair<double, double> grown{-1, -1};
    ASSERT_TRUE(tmux.wait_until(
        [&] {
            grown = footer_memory(tmux.screen());
            return grown.first > 20;
        },
        std::chrono::seconds(20)))
        << tmux.screen();
    EXPECT_GE(grown.second, grown.first);
    EXPECT_NE(tmux.screen().find("  store "), std::string::npos);
    tmux.keys("6");  // lets the table go
    std::pair<double, double> freed{-1, -1};
    ASSERT_TRUE(tmux.wait_until(
        [&] {
            freed = footer_memory(tmux.screen());
            return freed.first >= 0 && freed.first < grown.first - 10;
        },
        std::chrono::seconds(20)))
        << tmux.screen();
    EXPECT_GE(freed.second, grown.first);  // the high-water mark stays
    tmux.keys("F10");
    ASSERT_TRUE(tmux.wait_for("x0.00  paused")) << tmux.screen();
    tmux.keys("F10");
    tmux.keys("F11");
    ASSERT_TRUE(tmux.wait_for("  fast\n")) << tmux.screen();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
}

// F8 in boot resets the device back to the launcher: from a script picked in the menu,
// the menu comes back (past the splash again) and Esc there ends boot as usual.
TEST(TerminalDisplay, F8ResetsBootToTheLauncher) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-reset");
    std::filesystem::copy_file(NIMBARO_DEMO_STORE, dir + "/demo.store");
    Tmux tmux("reset", 140, 40, session_command(dir, "boot --store demo.store --display terminal"));
    ASSERT_TRUE(wait_for_menu(tmux)) << tmux.screen();
    tmux.keys("3");  // TEXTLC
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE  TEXTLC")) << tmux.screen();
    ASSERT_FALSE(menu_shown(tmux.screen(true), false));
    tmux.keys("F8");
    ASSERT_TRUE(tmux.wait_for(" nimbaro  TAVERLIN")) << tmux.screen();
    ASSERT_TRUE(wait_for_menu(tmux)) << tmux.screen();
    tmux.keys("Escape");
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    // The text demo never got to its own end: its goodbye is not in the console text.
    EXPECT_EQ(tmux.screen().find("bye"), std::string::npos) << tmux.screen();
}

// A mono script that draws a block of ink and waits, for the tests of how it is drawn.
std::string block_script(const std::string& dir) {
    testing_support::write_text(dir + "/block.lua",
                                "for y = 10, 40 do g.ligne(10, y, 60, y) end g.wait(-1)");
    return "run block.lua --display terminal --timeout 4000";
}

bool has_colour(const std::string& screen) {
    return screen.find("\x1b[38;") != std::string::npos ||
           screen.find("\x1b[48;") != std::string::npos;
}

TEST(TerminalDisplay, NoColourGivesAPictureOfGlyphsAlone) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-no-colour");
    Tmux tmux("nocolour", 140, 40,
              session_command(dir, block_script(dir), "LANG=C.UTF-8 NO_COLOR=1"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    ASSERT_TRUE(tmux.wait_for("\u2588\u2588\u2588\u2588\u2588\u2588\u2588\u2588")) << tmux.screen();
    EXPECT_FALSE(has_colour(tmux.screen(true))) << tmux.screen(true);
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=124\n");
}

TEST(TerminalDisplay, ALocaleWithoutUtf8GetsPlainCharacters) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-plain");
    Tmux tmux("plain", 140, 40, session_command(dir, block_script(dir), "LANG=C LC_ALL=C"));
    ASSERT_TRUE(tmux.wait_for(" nimbaro  VALDRUNE")) << tmux.screen();
    // In colour a cell of ink alone is a blank on an ink background; the block's first
    // row, y = 10, is the lower pixel of its cells.
    ASSERT_TRUE(tmux.wait_for("________")) << tmux.screen();
    const std::string screen = tmux.screen(true);
    for (char c : screen) ASSERT_EQ(uint8_t(c) & 0x80, 0) << screen;
    EXPECT_TRUE(has_colour(screen));  // still in colour
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
}

TEST(TerminalDisplay, ADumbTerminalIsRefusedAndTheAutomaticChoiceRunsWithout) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-dumb");
    testing_support::write_text(dir + "/hi.lua", "g.print('hi')");
    {
        Tmux tmux("dumb", 140, 40,
                  session_command(dir, "run hi.lua --display terminal 2> err", "TERM=dumb"));
        ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
        EXPECT_EQ(read_text(dir + "/exit"), "EXIT=1\n");
        EXPECT_NE(read_text(dir + "/err").find("TERM=dumb cannot"), std::string::npos)
            << read_text(dir + "/err");
    }
    Tmux tmux("dumbauto", 140, 40,
              session_command(dir, "run hi.lua --tick-hz 1000 2> err",
                              "TERM=dumb DISPLAY= WAYLAND_DISPLAY="));
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    EXPECT_NE(tmux.screen().find("execution:hi"), std::string::npos) << tmux.screen();
    EXPECT_NE(read_text(dir + "/err").find("TERM=dumb cannot; running without a display"),
              std::string::npos)
        << read_text(dir + "/err");
}

// The console text waits for the picture to go; then it ends its line itself.
TEST(TerminalDisplay, ConsoleTextAfterThePictureEndsItsLine) {
    if (!tmux_present()) GTEST_SKIP() << "tmux is not installed";
    const std::string dir = scratch_folder("terminal-newline");
    testing_support::write_text(dir + "/hi.lua", "g.print('hi')");
    Tmux tmux("newline", 140, 40,
              session_command(dir, "run hi.lua --display terminal --tick-hz 1000"));
    ASSERT_TRUE(tmux.wait_for("DONE")) << tmux.screen();
    EXPECT_EQ(read_text(dir + "/exit"), "EXIT=0\n");
    EXPECT_NE(tmux.screen().find("execution:hi\nDONE"), std::string::npos) << tmux.screen();
}

}  // namespace
}  // namespace app
