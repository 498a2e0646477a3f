/*
 * Collects the source line numbers named in a compiler listing, and moves a wanted breakpoint line
 * to the nearest one at or after it.
 */
#include "app/dap/code_lines.h"

#include <charconv>

namespace app::dap {

// Instruction lines read "  <pc>  [<line>]  <opcode> ...".
std::set<int> code_lines(std::string_view listing) {
    std::set<int> lines;
    size_t at = 0;
    while (at < listing.size()) {
        size_t end = listing.find('\n', at);
        if (end == std::string_view::npos) end = listing.size();
        std::string_view line = listing.substr(at, end - at);
        at = end + 1;
        const size_t pc = line.find_first_not_of(' ');
        // An instruction line is indented and its first word starts with a digit; other lines are
        // skipped.
        if (pc == std::string_view::npos || pc == 0 || line[pc] < '0' || line[pc] > '9') continue;
        const size_t open = line.find("  [", pc);
        if (open == std::string_view::npos) continue;
        int number = 0;
        const char* first = line.data() + open + 3;
        const auto [last, error] = std::from_chars(first, line.data() + line.size(), number);
        // [12] gives 12, while [-] and [0] give nothing.
        if (error == std::errc() && last < line.data() + line.size() && *last == ']' && number > 0)
            lines.insert(number);
    }
    return lines;
}

std::optional<int> breakpoint_line(const std::set<int>& lines, int line) {
    const auto next = lines.lower_bound(line);
    if (next == lines.end()) return std::nullopt;
    return *next;
}

}  // namespace app::dap
