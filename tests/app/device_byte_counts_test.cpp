// The device's byte counts are part of what a script sees: collectgarbage("count"), the
// point where memory runs out and misc "space" must not move when the core gets faster,
// and must not depend on where the host maps its memory. A fixed workload pins them.

#include <gtest/gtest.h>

#include <filesystem>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::ProcessResult;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;

// The chunk carries the name it was given, so the script runs by a name that does not
// depend on where the source tree is.
ProcessResult run_by_plain_name(const std::string& script) {
    const std::string dir = scratch_folder("byte-counts");
    std::filesystem::copy_file(script, dir + "/byte_counts.lua");
    const auto was = std::filesystem::current_path();
    std::filesystem::current_path(dir);
    // The figures are those of the device's own collector pace, not of a stress mode
    // the environment may ask for.
    ProcessResult r = run_nimbaro("run byte_counts.lua --display none", "env -u NIMBARO_GC_STRESS");
    std::filesystem::current_path(was);
    return r;
}

TEST(DeviceByteCounts, FixedWorkloadUsesTheSameBytesInEveryRun) {
    const std::string expected =
        "execution:180 10 5 40 12000 space=2000 start=7359 queue=8973 sizes=9783 "
        "strings=19635 closures=21627 churn=41642 sum=25896 mixed=39074 collected=23639 ";
    // Several runs: each maps its memory elsewhere, objects used as table keys must
    // still land in the same places.
    for (int run = 0; run < 3; ++run) {
        const ProcessResult r =
            run_by_plain_name(NIMBARO_SOURCE_DIR "/tests/app/scripts/byte_counts.lua");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, expected) << "run " << run;
    }
}

}  // namespace
}  // namespace app
