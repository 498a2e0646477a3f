// Every way a run ends keeps what the script saved: the stop signals in each display,
// and kill -9, after which the store image still loads and holds a state the store
// really had.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "nimbaro_process.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::ProcessResult;
using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::RunningNimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

// Saves once, says so, then waits for ever, halting all the time.
constexpr const char* SAVE_THEN_WAIT =
    "g.save(1, 1, 42)\n"
    "g.print('ready')\n"
    "while true do g.wait(1) end\n";

struct StopCase {
    int signal;
    const char* name;
    int status;
    const char* message;  // the one line on standard error
};
const StopCase STOP_CASES[] = {
    {SIGINT, "SIGINT", 130, "nimbaro: stopped by the user (SIGINT, Ctrl-C)\n"},
    {SIGTERM, "SIGTERM", 143, "nimbaro: stopped by SIGTERM\n"},
    {SIGHUP, "SIGHUP", 130, "nimbaro: stopped by SIGHUP (the terminal went away)\n"},
    {SIGQUIT, "SIGQUIT", 130, "nimbaro: stopped by SIGQUIT\n"},
};

// The first number of save slot 1, or -1 when the image does not load.
float first_saved_number(const std::string& store) {
    const ProcessResult saves = run_nimbaro("store saves " + store + " 1");
    if (saves.status != 0) return -1;
    return std::stof(saves.out);
}

bool drive_folder_left(const std::string& temporary) {
    for (const auto& e : fs::directory_iterator(temporary))
        if (e.path().filename().string().rfind("nimbaro-drive-", 0) == 0) return true;
    return false;
}

// A whole GIF: its signature, and its trailer after the frames.
bool whole_gif(const std::string& path) {
    const std::string bytes = fs::exists(path) ? read_text(path) : "";
    return bytes.rfind("GIF89a", 0) == 0 && bytes.back() == ';';
}

// What a write into `dir` left beside its file: a temporary, named after it with a dot.
bool temporary_left(const std::string& dir) {
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().rfind('.', 0) == 0) return true;
    return false;
}

// One run's files: the store, the script, a temporary folder of its own (TMPDIR) where
// the drive folder is made, the screenshot, the dump and the GIF.
struct RunFolder {
    std::string dir, store, script, temporary, shot, dump, gif;

    explicit RunFolder(const std::string& name)
        : dir(scratch_folder(name)),
          store(dir + "/s.store"),
          script(dir + "/wait.lua"),
          temporary(dir + "/tmp"),
          shot(dir + "/shot.png"),
          dump(dir + "/memory.bin"),
          gif(dir + "/run.gif") {
        fs::create_directory(temporary);
        write_text(script, SAVE_THEN_WAIT);
        EXPECT_EQ(run_nimbaro("store new " + store).status, 0);
    }
    std::string run_args(const std::string& display) const {
        return "run " + script + " --store " + store + " --display " + display + " --screenshot " +
               shot + " --dump-memory " + dump + " --gif " + gif;
    }
    void expect_kept_everything() const {
        EXPECT_EQ(first_saved_number(store), 42);
        EXPECT_TRUE(fs::exists(shot));
        EXPECT_EQ(fs::exists(dump) ? fs::file_size(dump) : 0, 1u << 20);
        EXPECT_TRUE(whole_gif(gif));
        EXPECT_FALSE(drive_folder_left(temporary));
        EXPECT_FALSE(temporary_left(dir));
    }
};

bool wait_until(const std::function<bool()>& done, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// Each stop signal, sent once the script has saved, to a run in the given display (with
// the environment it needs besides its own temporary folder).
void expect_each_stop_signal_keeps_everything(const std::string& display,
                                              const std::string& environment) {
    for (const StopCase& c : STOP_CASES) {
        SCOPED_TRACE(c.name);
        const RunFolder run(display + "-" + c.name);
        RunningNimbaro nimbaro(run.run_args(display), environment + "TMPDIR=" + run.temporary);
        ASSERT_TRUE(nimbaro.wait_for_output("ready")) << nimbaro.error_so_far();
        nimbaro.send(c.signal);
        const ProcessResult r = nimbaro.finish();
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.err, c.message);
        run.expect_kept_everything();
    }
}

TEST(WayOut, EachStopSignalHeadlessKeepsStoreScreenshotAndDump) {
    expect_each_stop_signal_keeps_everything("none", "");
}

// A way out that cannot finish (here a screenshot into a FIFO nobody reads) gives way
// to a second signal: the process ends at once, still removing its drive folder and the
// GIF's unfinished file, with the store as the way out had written it before it got
// stuck.
TEST(WayOut, ASecondSignalEndsAStuckWayOutAtOnce) {
    const RunFolder run("second-signal");
    ASSERT_EQ(::mkfifo(run.shot.c_str(), 0600), 0);
    RunningNimbaro nimbaro("run " + run.script + " --store " + run.store +
                               " --display none --screenshot " + run.shot + " --gif " + run.gif,
                           "TMPDIR=" + run.temporary);
    ASSERT_TRUE(nimbaro.wait_for_output("ready")) << nimbaro.error_so_far();
    nimbaro.send(SIGTERM);
    ASSERT_TRUE(wait_until(
        [&] { return nimbaro.error_so_far().find("stopped by SIGTERM") != std::string::npos; },
        std::chrono::seconds(20)));
    // The way out writes the store before it meets the FIFO; on a loaded machine its
    // flush can take longer than any fixed pause, and a second signal before it would
    // rightly leave the store without the save.
    ASSERT_TRUE(
        wait_until([&] { return first_saved_number(run.store) == 42; }, std::chrono::seconds(20)));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    nimbaro.send(SIGTERM);
    const ProcessResult r = nimbaro.finish();
    EXPECT_EQ(r.status, 143);
    EXPECT_NE(r.err.find("stopped at once by a second signal"), std::string::npos) << r.err;
    EXPECT_EQ(first_saved_number(run.store), 42);
    EXPECT_FALSE(drive_folder_left(run.temporary));
    EXPECT_FALSE(fs::exists(run.gif));
    EXPECT_FALSE(temporary_left(run.dir));
}

// The terminal display under a tmux server of the test's own: Ctrl-C typed into the
// terminal, the other signals sent to nimbaro, whose pid its store's lock file holds.
class TerminalWayOut : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v tmux >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "tmux is not installed: the terminal display's way out is untested";
        server_ = "nimbaro-test-" + std::to_string(::getpid());
    }
    void TearDown() override {
        if (!server_.empty()) tmux("kill-server");
    }
    int tmux(const std::string& args) const {
        return std::system(("tmux -L " + server_ + " " + args + " >/dev/null 2>&1").c_str());
    }
    std::string tmux_output(const std::string& args) const {
        const std::string file = scratch_folder("tmux-output") + "/out";
        std::system(("tmux -L " + server_ + " " + args + " >" + file + " 2>/dev/null").c_str());
        return read_text(file);
    }
    std::string server_;
};

TEST_F(TerminalWayOut, EachStopSignalKeepsStoreAndRestoresTheTerminal) {
    for (const StopCase& c : STOP_CASES) {
        SCOPED_TRACE(c.name);
        const RunFolder run(std::string("terminal-") + c.name);
        const std::string rc = run.dir + "/rc", tty = run.dir + "/stty";
        // After nimbaro: its status, the terminal's settings, then the pane stays.
        const std::string command = "TMPDIR=" + run.temporary + " " NIMBARO_EXE " " +
                                    run.run_args("terminal") + " 2>" + run.dir +
                                    "/err; echo \\$? >" + rc + "; stty -a >" + tty + "; sleep 60";
        ASSERT_EQ(
            tmux("new-session -d -s " + std::string(c.name) + " -x 160 -y 50 \"" + command + "\""),
            0);
        // Running once the periodic write-back has put the save into the image.
        ASSERT_TRUE(wait_until([&] { return first_saved_number(run.store) == 42; },
                               std::chrono::seconds(20)));
        if (c.signal == SIGINT) {
            tmux("send-keys -t " + std::string(c.name) + " C-c");
        } else {
            const pid_t pid = pid_t(std::stol(read_text(run.store + ".lock")));
            ASSERT_GT(pid, 0);
            ::kill(pid, c.signal);
        }
        ASSERT_TRUE(wait_until([&] { return !read_text(rc).empty(); }, std::chrono::seconds(20)))
            << read_text(run.dir + "/err");
        EXPECT_EQ(std::stoi(read_text(rc)), c.status) << read_text(run.dir + "/err");
        EXPECT_EQ(read_text(run.dir + "/err"), c.message);
        ASSERT_TRUE(wait_until([&] { return !read_text(tty).empty(); }, std::chrono::seconds(5)));
        const std::string settings = read_text(tty);
        EXPECT_EQ(settings.find("-icanon"), std::string::npos) << settings;
        EXPECT_EQ(settings.find("-echo "), std::string::npos) << settings;
        EXPECT_EQ(
            tmux_output("display-message -p -t " + std::string(c.name) + " '#{alternate_on}'"),
            "0\n");
        run.expect_kept_everything();
        tmux("kill-session -t " + std::string(c.name));
    }
}

// The window display on an X server of the test's own (Xvfb), which the test can also
// take away from under the window.
class WindowWayOut : public ::testing::Test {
  protected:
    void SetUp() override {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "Xvfb is not installed: the window display's way out is untested";
        start_server();
    }
    void TearDown() override { stop_server(); }

    // Other tests on this machine start X servers too: each attempt takes a display
    // number nobody holds and waits until the server there is ours (its lock file names
    // our server's pid: a socket alone may be another server's), or for it to give up.
    void start_server() {
        for (int attempt = 0; attempt < 10 && display_.empty(); ++attempt) {
            const int number = 100 + int((::getpid() * 7 + attempt * 13) % 800);
            const std::string name = ":" + std::to_string(number);
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
            const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
            if (fs::exists(socket) || fs::exists(lock)) continue;
            server_ = ::fork();
            if (server_ == 0) {
                ::freopen("/dev/null", "w", stderr);
                ::execlp("Xvfb", "Xvfb", name.c_str(), "-nolisten", "tcp",
                         static_cast<char*>(nullptr));
                ::_exit(127);
            }
            const auto ours = [&] {
                return fs::exists(socket) && std::atoi(read_text(lock).c_str()) == server_;
            };
            const bool up =
                wait_until([&] { return ours() || ::waitpid(server_, nullptr, WNOHANG) != 0; },
                           std::chrono::seconds(10));
            if (up && ::waitpid(server_, nullptr, WNOHANG) == 0 && ours()) {
                display_ = name;
            } else {
                stop_server();
            }
        }
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
    }
    void stop_server() {
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            testing_support::wait_for_exit(server_, std::chrono::seconds(10));
            server_ = -1;
        }
    }
    pid_t server_ = -1;
    std::string display_;
};

TEST_F(WindowWayOut, EachStopSignalKeepsStoreScreenshotAndDump) {
    expect_each_stop_signal_keeps_everything("window", "DISPLAY=" + display_ + " ");
}

TEST_F(WindowWayOut, ALostConnectionEndsTheRunAsAWindowCloseDoes) {
    const RunFolder run("window-lost");
    RunningNimbaro nimbaro(run.run_args("window"),
                           "DISPLAY=" + display_ + " TMPDIR=" + run.temporary);
    ASSERT_TRUE(nimbaro.wait_for_output("ready")) << nimbaro.error_so_far();
    stop_server();
    const ProcessResult r = nimbaro.finish();
    EXPECT_EQ(r.status, 130);
    EXPECT_EQ(r.err, "nimbaro: stopped: the window's connection to the display was lost\n");
    run.expect_kept_everything();
}

// Counts on in both first numbers of slot 1, carried over from run to run.
constexpr const char* SAVE_LOOP =
    "local n = g.save(1, 1)\n"
    "g.print('go')\n"
    "while true do\n"
    "  n = n + 1\n"
    "  g.save(1, 1, n)\n"
    "  g.save(1, 2, n)\n"
    "end\n";

struct SlotPair {
    bool loads = false;
    float first = 0, second = 0;
};

// A run killed before its first write-back leaves the image without save slots.
SlotPair saved_pair(const std::string& store) {
    SlotPair p;
    if (run_nimbaro("store ls " + store).status != 0) return p;
    p.loads = true;
    const ProcessResult saves = run_nimbaro("store saves " + store + " 1");
    if (saves.status != 0) return p;
    const size_t line = saves.out.find('\n');
    p.first = std::stof(saves.out);
    p.second = std::stof(saves.out.substr(line + 1));
    return p;
}

// 50 runs killed with SIGKILL at moments spread over two seconds, in five
// lanes of ten runs on a store each. After each one the image loads, holds a state the
// script really passed through (the second number equal to the first, or one behind
// between the two saves), and never goes back; the lock does not outlive a killed run.
TEST(WayOut, KillNineLeavesAnImageThatLoadsWithAnOldOrNewState) {
    constexpr int LANES = 5, RUNS = 10;
    std::vector<std::string> failures[LANES];
    float reached[LANES] = {};
    std::vector<std::thread> lanes;
    for (int lane = 0; lane < LANES; ++lane) {
        lanes.emplace_back([&, lane] {
            const std::string dir = scratch_folder("kill-nine-" + std::to_string(lane));
            const std::string store = dir + "/s.store", script = dir + "/loop.lua";
            fs::create_directory(dir + "/tmp");
            write_text(script, SAVE_LOOP);
            run_nimbaro("store new " + store);
            float last = 0;
            for (int i = 0; i < RUNS; ++i) {
                const int delay_ms = 100 + ((lane * RUNS + i) * 373) % 2000;
                RunningNimbaro nimbaro("run " + script + " --store " + store + " --display none",
                                       "TMPDIR=" + dir + "/tmp");
                // Counted from the script's start, so a slow start (a loaded machine, a
                // sanitizer build) still leaves runs that outlive the write-back period.
                if (!nimbaro.wait_for_output("go"))
                    failures[lane].push_back("run " + std::to_string(i) + " did not start");
                std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
                nimbaro.send(SIGKILL);
                const ProcessResult r = nimbaro.finish();
                const std::string run =
                    "run " + std::to_string(i) + " after " + std::to_string(delay_ms) + " ms: ";
                if (r.status != 128 + SIGKILL) failures[lane].push_back(run + "ended " + r.err);
                const SlotPair p = saved_pair(store);
                if (!p.loads) {
                    failures[lane].push_back(run + "the image does not load");
                    return;
                }
                if (!(p.second == p.first || p.second == p.first - 1))
                    failures[lane].push_back(run + "slot numbers " + std::to_string(p.first) +
                                             ", " + std::to_string(p.second));
                if (p.first < last) failures[lane].push_back(run + "the count went back");
                last = p.first;
            }
            reached[lane] = last;
        });
    }
    for (std::thread& t : lanes) t.join();
    for (int lane = 0; lane < LANES; ++lane) {
        for (const std::string& f : failures[lane]) ADD_FAILURE() << "lane " << lane << ", " << f;
        // Runs longer than the write-back period kept some of their work.
        EXPECT_GT(reached[lane], 0) << "lane " << lane;
    }
}

}  // namespace
}  // namespace app
