// nimbaro run --profile: the device time of a script, by function and line, from the
// interpreter's safe points and halts.

#include <gtest/gtest.h>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;

// A hot loop in one function, a cheap one called as often, and a wait in the main chunk.
constexpr char SCRIPT[] = R"(local function cold(n)
  return n + 1
end

local function hot(n)
  local s = 0
  for i = 1, n do
    s = s + i * 2
  end
  return s
end

local total = 0
for k = 1, 40 do
  total = total + hot(500) + cold(k)
end
g.wait(20)
g.print(total)
)";

// The share in a table row that ends with `label'; -1 when there is none.
double share_of(const std::string& table, const std::string& label) {
    const size_t at = table.find("  " + label + "\n");
    if (at == std::string::npos) return -1;
    const size_t start = table.rfind('\n', at) + 1;
    return std::stod(table.substr(start, at - start));
}

TEST(Profile, NamesTheHotFunctionAndWhereTheScriptWaited) {
    const std::string dir = scratch_folder("profile");
    testing_support::write_text(dir + "/hot.lua", SCRIPT);
    const auto r = run_nimbaro("run " + dir + "/hot.lua --display none --profile --profile-out " +
                               dir + "/hot.callgrind");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "execution:1.00209e+07");  // the device's run is unchanged
    const std::string file = dir + "/hot.lua";
    // Instructions in the loop of hot, waits at the line of g.wait, and next to nothing
    // in cold: its instructions never outlast a safe point's budget.
    const double hot = share_of(r.err, "hot (" + file + ":5)");
    const double waiting = share_of(r.err, file + ":17");
    EXPECT_GT(hot, 25) << r.err;
    EXPECT_GT(waiting, 50) << r.err;
    EXPECT_LE(share_of(r.err, "cold (" + file + ":1)"), 1) << r.err;
    // The function table lists the costliest first.
    EXPECT_LT(r.err.find("main chunk (" + file + ")"), r.err.find("hot (" + file + ":5)")) << r.err;

    const std::string callgrind = read_text(dir + "/hot.callgrind");
    EXPECT_EQ(callgrind.rfind("# callgrind format\n", 0), 0u) << callgrind;
    EXPECT_NE(callgrind.find("events: Instructions Waits\n"), std::string::npos);
    EXPECT_NE(callgrind.find("fl=" + file + "\n"), std::string::npos) << callgrind;
    EXPECT_NE(callgrind.find("fn=hot (" + file + ":5)\n7 "), std::string::npos) << callgrind;
    // 20 timer halts, about 1.1 s, in microseconds, at line 17.
    EXPECT_NE(callgrind.find("\n17 0 10"), std::string::npos) << callgrind;
}

// Under boot the profile and the figures cover the script picked in the menu: the
// launcher's own time is not the script's.
TEST(Profile, ThroughBootCoversTheScriptPickedInTheMenu) {
    const std::string dir = scratch_folder("profile-boot");
    testing_support::write_text(dir + "/hot.lua", SCRIPT);
    const std::string store = dir + "/s.store";
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    ASSERT_EQ(run_nimbaro("store add " + store + " HOTLC " + dir + "/hot.lua").status, 0);
    const auto r = run_nimbaro("boot --store " + store +
                               " --display none --timeout 60000 --profile --stats "
                               "--keys 'wait 3000; tap 1; wait 4000; tap ESC'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "execution:1.00209e+07");
    const std::string file = dir + "/hot.lua";
    EXPECT_GT(share_of(r.err, "hot (" + file + ":5)"), 25) << r.err;
    EXPECT_GT(share_of(r.err, file + ":17"), 50) << r.err;
    EXPECT_NE(r.err.find("nimbaro: stats: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(" KiB at most, of 43 KiB\n"), std::string::npos) << r.err;
}

TEST(Profile, IsOnlyThereWhenAskedFor) {
    const std::string dir = scratch_folder("no-profile");
    testing_support::write_text(dir + "/hot.lua", SCRIPT);
    const auto r = run_nimbaro("run " + dir + "/hot.lua --display none");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
}

}  // namespace
}  // namespace app
