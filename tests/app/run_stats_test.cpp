// nimbaro run --stats: the run's figures at the end. The memory figures follow a table
// the script grows and lets go; the CPU load the share of time the script did not wait.

#include <gtest/gtest.h>

#include <regex>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::run_nimbaro;
using testing_support::scratch_folder;

struct Figures {
    double end_kib = -1, peak_kib = -1, busy = -1, pictures = -1;
    long store_free = -1;
};

Figures figures_of(const std::string& err) {
    Figures f;
    std::smatch m;
    if (std::regex_search(
            err, m,
            std::regex(
                R"(memory  ([0-9.]+) KiB in use at the end, ([0-9.]+) KiB at most, of 43 KiB)"))) {
        f.end_kib = std::stod(m[1]);
        f.peak_kib = std::stod(m[2]);
    }
    if (std::regex_search(err, m, std::regex(R"(store   ([0-9]+) bytes free)")))
        f.store_free = std::stol(m[1]);
    if (std::regex_search(err, m, std::regex(R"(cpu     ([0-9.]+) % busy)")))
        f.busy = std::stod(m[1]);
    if (std::regex_search(err, m, std::regex(R"(grey    ([0-9.]+) pictures a second)")))
        f.pictures = std::stod(m[1]);
    return f;
}

// A table of `n' numbers, grown, let go and collected; then a wait of a second in
// mono mode, or 30 grey pictures.
Figures run_with(const std::string& dir, int n, bool grey) {
    const std::string script = dir + "/grow" + std::to_string(n) + (grey ? "g" : "") + ".lua";
    testing_support::write_text(
        script,
        "local function grow(n) local t = {} for i = 1, n do t[i] = i end end\n"
        "grow(" +
            std::to_string(n) +
            ")\nlib.collectgarbage('collect')\n"
            "for i = 1, 1000 do local x = i * 2 end\n" +
            (grey ? std::string("g.setcolor(1) for k = 1, 30 do __dev.show() g.wait(1) end\n")
                  : std::string("g.wait(18)\n")));
    const auto r = run_nimbaro("run " + script + " --display none --stats");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.rfind("nimbaro: stats: ", 0), 0u) << r.err;
    return figures_of(r.err);
}

TEST(RunStats, MemoryFollowsATableTheScriptGrowsAndLetsGo) {
    const std::string dir = scratch_folder("stats-memory");
    const Figures small = run_with(dir, 100, false);
    const Figures large = run_with(dir, 3000, false);
    ASSERT_GT(small.peak_kib, 0);
    ASSERT_GT(large.peak_kib, 0);
    // 2900 more array slots of 6 device bytes each: well over 10 KiB more at the peak
    // (sampled at safe points, so a peak inside one growth step may pass unseen)...
    EXPECT_GT(large.peak_kib - small.peak_kib, 10.0);
    EXPECT_LT(large.peak_kib, 43.0);
    // ...and all of it given back by the collection.
    EXPECT_NEAR(large.end_kib, small.end_kib, 1.0);
    EXPECT_LT(large.end_kib, large.peak_kib - 10.0);
    EXPECT_GT(small.store_free, 100000);
    // A second's wait against a few thousand instructions: the device mostly halted.
    EXPECT_GE(small.busy, 0);
    EXPECT_LT(small.busy, 50);
    EXPECT_EQ(small.pictures, 0);
}

TEST(RunStats, CountsTheGreyPicturesShown) {
    const std::string dir = scratch_folder("stats-grey");
    const Figures grey = run_with(dir, 10, true);
    EXPECT_GT(grey.pictures, 10);
}

TEST(RunStats, AreOnlyThereWhenAskedFor) {
    const std::string dir = scratch_folder("stats-off");
    testing_support::write_text(dir + "/quiet.lua", "g.print(1)");
    const auto r = run_nimbaro("run " + dir + "/quiet.lua --display none");
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace app
