/*
 * Checks which source lines can hold a breakpoint. One test compiles a small script, collects the
 * lines of its listing with code_lines and asks breakpoint_line where requests on several lines
 * land; the other gives code_lines listing text written by hand.
 */
#include <gtest/gtest.h>

#include "app/dap/code_lines.h"
#include "lcompile.h"

namespace app::dap {
namespace {

// Lines 2 (a comment), 3 (a function's head: its closure is made on its "end" line) and
// 4 (blank) hold no code.
constexpr const char* SOURCE = R"(local a = 1
-- a comment
local function f(x)

  return x + a
end
local t = { 1,
  2 }
return f(t[1])
)";

TEST(DapCodeLines, BreakpointsMoveToTheNextLineWithCode) {
    const CompileResult compiled = compile_script(SOURCE, "lines.lua", true);
    ASSERT_TRUE(compiled.ok()) << compiled.error;
    const std::set<int> lines = code_lines(compiled.listing);
    EXPECT_TRUE(lines.count(1) && lines.count(5) && lines.count(9)) << compiled.listing;
    EXPECT_FALSE(lines.count(2) || lines.count(3) || lines.count(4)) << compiled.listing;
    const struct {
        int asked;
        std::optional<int> stops_at;
    } cases[] = {{1, 1}, {2, 5}, {4, 5}, {6, 6}, {7, 7}, {10, std::nullopt}, {500, std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(breakpoint_line(lines, c.asked), c.stops_at) << c.asked;
}

TEST(DapCodeLines, TextThatIsNotAnInstructionLineIsPassedOver) {
    // A bracketed number inside a constant's text, "[x]" and "[-4]" must not pass for source
    // lines.
    EXPECT_TRUE(code_lines("function main <x.lua:0,0>: 3 instructions\n"
                           "constants (1):\n  K0  \"[12]\"\n  1  [x]  MOVE\n  2  [-4]  MOVE\n")
                    .empty());
    // The last instruction counts even without a newline after it.
    EXPECT_EQ(code_lines("     1  [3]  LOADK 0 K0\n    2  [7]  RETURN 0 1"), (std::set<int>{3, 7}));
}

}  // namespace
}  // namespace app::dap
