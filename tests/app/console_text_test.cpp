// The console's text on standard output: whole and in order when it is gathered into
// blocks for a pipe or a file, and in its place among the messages on standard error
// when both go to the same file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

TEST(ConsoleText, ManyBlocksOfLinesArriveWholeAndInOrder) {
    const std::string dir = scratch_folder("console-many-lines");
    write_text(dir + "/lines.lua",
               "for i = 1, 4000 do g.print('line ' .. i .. '\\n') end\n"
               "lib.error('the end')\n");
    std::string expected;
    for (int i = 1; i <= 4000; ++i) expected += "line " + std::to_string(i) + "\n";
    const auto r = run_nimbaro("run " + dir + "/lines.lua --display none");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.out.find("execution:" + expected), std::string::npos);
    EXPECT_NE(r.err.find("the end"), std::string::npos) << r.err;
}

TEST(ConsoleText, KeepsItsPlaceBeforeAnErrorInTheSameFile) {
    const std::string dir = scratch_folder("console-then-error");
    write_text(dir + "/fails.lua", "g.print('printed first\\n')\nlib.error('then the error')\n");
    const std::string both = dir + "/both";
    const std::string command =
        NIMBARO_EXE " run " + dir + "/fails.lua --display none </dev/null >" + both + " 2>&1";
    EXPECT_NE(std::system(command.c_str()), 0);
    const std::string text = read_text(both);
    const size_t printed = text.find("printed first");
    const size_t error = text.find("then the error");
    ASSERT_NE(printed, std::string::npos) << text;
    ASSERT_NE(error, std::string::npos) << text;
    EXPECT_LT(printed, error) << text;
}

}  // namespace
}  // namespace app
