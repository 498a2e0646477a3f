// nimbaro run --watch: a changed script runs again on the same store, a version that does
// not compile is reported while the last good one stays, and the run waits for the next
// change in between.

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
// size is seen whatever the clock. The new version takes the old one's place whole, as an
// editor saves: written in place, the watch could catch the file empty between the
// truncation and the write, and run that too.
void change(const std::string& path, const std::string& text) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    write_text(path + ".new", text);
    std::filesystem::rename(path + ".new", path);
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

// A 128 x 64 plain PBM, all paper or all ink; `note' changes its size.
std::string pbm(bool ink, const std::string& note) {
    std::string text = "P1\n# " + note + "\n128 64\n";
    for (int y = 0; y < 64; ++y) text += std::string(128, ink ? '1' : '0') + "\n";
    return text;
}

// A picture the run was given is watched as the script is: a new version restarts the
// run with it in the store; one that cannot be used is reported and the last good stays.
TEST(Watch, RestartsWhenAGivenPictureChanges) {
    const std::string dir = scratch_folder("watch-picture");
    const std::string script = dir + "/p.lua";
    const std::string picture = dir + "/title.pbm";
    write_text(script, "g.picture(1, 0, 0)\ng.print(' ink ', g.tstpixel(5, 5, 0))\n");
    write_text(picture, pbm(false, "paper"));
    const std::string command = std::string(NIMBARO_EXE) + " run " + script +
                                " --picture 1=" + picture +
                                " --watch --display none --timeout 36000000 </dev/null >" + dir +
                                "/out 2>" + dir + "/err & echo $! >" + dir + "/pid";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const pid_t pid = pid_t(std::atoi(read_text(dir + "/pid").c_str()));
    ASSERT_GT(pid, 0);

    EXPECT_TRUE(appears(dir + "/out", " ink 0"));
    change(picture, pbm(true, "ink"));
    EXPECT_TRUE(appears(dir + "/out", " ink 1"));
    change(picture, "P1\n2 2\n0 1\n1 0\n");
    EXPECT_TRUE(appears(dir + "/err", "128 x 64")) << read_text(dir + "/err");
    change(picture, pbm(false, "paper again"));
    EXPECT_TRUE(appears(dir + "/out", " ink 1execution: ink 0"));
    kill(pid, SIGTERM);
    EXPECT_EQ(read_text(dir + "/out"), "execution: ink 0execution: ink 1execution: ink 0");
}

}  // namespace
}  // namespace app
