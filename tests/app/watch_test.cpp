// nimbaro run --watch: a changed script runs again on the same store, a version that does
// not compile is reported while the last good one stays, and the run waits for the next
// change in between.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::scratch_folder;
using testing_support::write_text;

// Waits up to 20 s of real time for `part' to show in the file.
bool appears(const std::string& path, const std::string& part) {
    for (int i = 0; i < 200; ++i) {
        if (read_text(path).find(part) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

// A file's time may not move within one tick of the file system's clock; a different
// size is seen whatever the clock.
void change(const std::string& path, const std::string& text) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write_text(path, text);
}

TEST(Watch, RestartsOnChangeAndSurvivesACompileError) {
    const std::string dir = scratch_folder("watch");
    const std::string script = dir + "/w.lua";
    const std::string store = dir + "/w.store";
    write_text(script, "g.save(1, 1, g.save(1, 1) + 1)\ng.print('one ', g.save(1, 1))\n");
    ASSERT_EQ(testing_support::run_nimbaro("store new " + store).status, 0);
    const std::string command = std::string(NIMBARO_EXE) + " run " + script + " --store " + store +
                                " --watch --display none --timeout 36000000 </dev/null >" + dir +
                                "/out 2>" + dir + "/err & echo $! >" + dir + "/pid";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const pid_t pid = pid_t(std::atoi(read_text(dir + "/pid").c_str()));
    ASSERT_GT(pid, 0);

    EXPECT_TRUE(appears(dir + "/out", "one 1"));
    // The new version runs on the same store: the count kept in the save slot goes on.
    change(script, "g.save(1, 1, g.save(1, 1) + 1)\ng.print(' two ', g.save(1, 1))\n");
    EXPECT_TRUE(appears(dir + "/out", "two 2"));
    change(script, "x = = 1\n");
    EXPECT_TRUE(appears(dir + "/err", "nimbaro: " + script + ":1: unexpected symbol near '='"));
    change(script, "g.print(' four')\n");
    EXPECT_TRUE(appears(dir + "/out", "four"));
    kill(pid, SIGTERM);

    const std::string out = read_text(dir + "/out");
    EXPECT_EQ(out, "execution:one 1execution: two 2execution: four") << out;
}

}  // namespace
}  // namespace app
