/*
 * Adds up device time by function and by source line and prints it as a table or in callgrind
 * format. Each call of add books the same time three times: on the function, on the line and on
 * the total. The line's key begins with the function's key, source and defining line, and
 * callgrind uses that to find the lines of a function side by side. Times are kept in nanoseconds
 * and converted when text is made.
 */
#include "app/run/script_profile.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/run/script_report.h"

namespace app {

namespace {

constexpr const char* OUTSIDE = "(outside Lua functions)";

std::string milliseconds(uint64_t ns) {
    char text[32];
    std::snprintf(text, sizeof text, "%10.1f", double(ns) / 1e6);
    return text;
}

// 1500000 of 6000000 ns is 25.0 %; an empty profile gives 0.0 % instead of dividing by zero.
std::string share(uint64_t part, uint64_t whole) {
    char text[16];
    std::snprintf(text, sizeof text, "%5.1f %%",
                  whole ? 100.0 * double(part) / double(whole) : 0.0);
    return text;
}

// Costliest first; ties in their map's order.
template <class Map>
std::vector<typename Map::const_iterator> costliest(
    const Map& map, size_t rows, ProfileCost (*cost)(const typename Map::mapped_type&)) {
    // Sorts iterators, not copies of the entries, so the result holds only while the map lives and
    // the entries stay in it.
    std::vector<typename Map::const_iterator> order;
    for (auto it = map.begin(); it != map.end(); ++it) order.push_back(it);
    std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) {
        return cost(a->second).total() > cost(b->second).total();
    });
    if (order.size() > rows) order.resize(rows);
    return order;
}

}  // namespace

// Time of zero makes no entry, so each row in the output has cost something.
void ScriptProfile::add(const interpreter::ScriptFrame& where, uint64_t instruction_ns,
                        uint64_t wait_ns) {
    if (instruction_ns + wait_ns == 0) return;
    const std::string source = where.line < 0 && where.source.empty() ? "" : where.source;
    // The source and the line of definition identify a function, not its name: a function called
    // under two names is one entry and shows the latest name that was not empty.
    Function& f = functions_[{source, where.line_defined}];
    if (!where.name.empty()) f.name = where.name;
    f.main_chunk = f.main_chunk || where.main_chunk;
    f.cost.instruction_ns += instruction_ns;
    f.cost.wait_ns += wait_ns;
    ProfileCost& line = lines_[{source, where.line_defined, where.line}];
    line.instruction_ns += instruction_ns;
    line.wait_ns += wait_ns;
    total_.instruction_ns += instruction_ns;
    total_.wait_ns += wait_ns;
}

std::string ScriptProfile::function_label(const FunctionKey& key, const Function& f) const {
    if (key.first.empty()) return OUTSIDE;
    const std::string file = source_display_name(key.first);
    if (f.main_chunk) return "main chunk (" + file + ")";
    const std::string name = f.name.empty() ? "function" : f.name;
    return name + " (" + file + ":" + std::to_string(key.second) + ")";
}

std::string ScriptProfile::table(size_t rows) const {
    // Shares are measured against all the time booked, not just the rows shown, so a table cut to
    // `rows' can add up to less than 100 %.
    const uint64_t whole = total_.total();
    char head[160];
    std::snprintf(head, sizeof head,
                  "nimbaro: profile: %.1f ms of device time, %.1f %% instructions, %.1f %% "
                  "waiting\n",
                  double(whole) / 1e6,
                  whole ? 100.0 * double(total_.instruction_ns) / double(whole) : 0.0,
                  whole ? 100.0 * double(total_.wait_ns) / double(whole) : 0.0);
    std::string out = head;
    out += "  share  device ms  instr ms   wait ms  function\n";
    for (auto it : costliest(
             functions_, rows, +[](const Function& f) { return f.cost; }))
        out += share(it->second.cost.total(), whole) + milliseconds(it->second.cost.total()) +
               milliseconds(it->second.cost.instruction_ns) +
               milliseconds(it->second.cost.wait_ns) + "  " +
               function_label(it->first, it->second) + "\n";
    out += "  share  device ms  instr ms   wait ms  line\n";
    for (auto it : costliest(
             lines_, rows, +[](const ProfileCost& c) { return c; })) {
        // A line of 0 or below means the position is unknown; the time is still listed, under the
        // file alone.
        const auto& [source, defined, line] = it->first;
        const std::string where = source.empty() ? OUTSIDE
                                  : line > 0
                                      ? source_display_name(source) + ":" + std::to_string(line)
                                      : source_display_name(source) + " (no line information)";
        out += share(it->second.total(), whole) + milliseconds(it->second.total()) +
               milliseconds(it->second.instruction_ns) + milliseconds(it->second.wait_ns) + "  " +
               where + "\n";
    }
    return out;
}

std::string ScriptProfile::callgrind() const {
    std::string out =
        "# callgrind format\nversion: 1\ncreator: nimbaro\npositions: line\n"
        "events: Instructions Waits\n# device time in microseconds\n";
    std::string file;
    for (const auto& [key, f] : functions_) {
        const std::string name = function_label(key, f);
        const std::string this_file = key.first.empty() ? "???" : source_display_name(key.first);
        // A file line is written only when the file differs from that of the function before;
        // callgrind lets it hold for the functions that follow.
        if (this_file != file) {
            out += "fl=" + this_file + "\n";
            file = this_file;
        }
        out += "fn=" + name + "\n";
        // INT32_MIN sorts before any line number, so lower_bound lands on the function's first
        // line, even one with a negative number, and the loop ends at the first key of another
        // function. Negative lines are written as 0. The division drops the rest, so 1999 ns
        // becomes 1 microsecond and the sums can fall a little below the table's.
        for (auto it = lines_.lower_bound({key.first, key.second, INT32_MIN});
             it != lines_.end() && std::get<0>(it->first) == key.first &&
             std::get<1>(it->first) == key.second;
             ++it)
            out += std::to_string(std::max(0, std::get<2>(it->first))) + " " +
                   std::to_string(it->second.instruction_ns / 1000) + " " +
                   std::to_string(it->second.wait_ns / 1000) + "\n";
    }
    return out;
}

}  // namespace app
