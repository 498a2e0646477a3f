#pragma once
// The source lines that hold code, read from the compiler's listing of a script: the
// lines a breakpoint can stop on. A breakpoint on a blank line, a comment or the middle
// of a long statement moves to the next line with code, as editors expect.

#include <optional>
#include <set>
#include <string_view>

namespace app::dap {

std::set<int> code_lines(std::string_view listing);
// The line a breakpoint on `line` stops at; nullopt past the last line with code.
std::optional<int> breakpoint_line(const std::set<int>& lines, int line);

}  // namespace app::dap
