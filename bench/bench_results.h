#pragma once
// The figures of a benchmark run, one line each, appended to the file that the variable
// NIMBARO_BENCH_RESULTS names (nothing is written when it is unset). The summary that
// ends `make bench` reads them all, marks those beyond their target and writes
// bench/RESULTS.md. Benchmarks report; they never fail the build over a figure.

#include <cstdio>
#include <cstdlib>
#include <string>

namespace nimbaro_bench {

enum class Goal { AtMost, AtLeast, Record };

struct Figure {
    std::string area;
    std::string name;
    double value = 0;
    Goal goal = Goal::Record;
    double target = 0;
    std::string unit;    // "x" for a ratio, "fps", "MiB", ...
    std::string detail;  // the measurements behind a ratio, for the record
};

inline bool meets_target(const Figure& f) {
    switch (f.goal) {
        case Goal::AtMost:
            return f.value <= f.target;
        case Goal::AtLeast:
            return f.value >= f.target;
        case Goal::Record:
            break;
    }
    return true;
}

inline const char* goal_text(Goal goal) {
    return goal == Goal::AtMost ? "<=" : goal == Goal::AtLeast ? ">=" : "-";
}

// Tabs and line breaks would break the line format; the detail is free text.
inline std::string one_field(std::string text) {
    for (char& c : text)
        if (c == '\t' || c == '\n') c = ' ';
    return text;
}

inline void record(const Figure& f) {
    const char* path = std::getenv("NIMBARO_BENCH_RESULTS");
    if (!path || !*path) return;
    FILE* out = std::fopen(path, "a");
    if (!out) {
        std::fprintf(stderr, "%s: cannot append the benchmark figures\n", path);
        return;
    }
    std::fprintf(out, "%s\t%s\t%.6g\t%s\t%.6g\t%s\t%s\n", one_field(f.area).c_str(),
                 one_field(f.name).c_str(), f.value, goal_text(f.goal), f.target,
                 one_field(f.unit).c_str(), one_field(f.detail).c_str());
    std::fclose(out);
}

}  // namespace nimbaro_bench
