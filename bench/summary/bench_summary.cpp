// The end of `make bench`: every figure of this run with its target, those beyond their
// target marked and listed again at the end, and bench/RESULTS.md written with this run
// beside the previous one, so the spread between two runs shows. Then this run becomes
// the previous one. Never fails over a figure: benchmarks report, tests decide.
//
// Usage: bench_summary THIS_RUN.tsv PREVIOUS_RUN.tsv RESULTS.md

#include <sys/utsname.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_results.h"

namespace {

namespace fs = std::filesystem;
using nimbaro_bench::Figure;
using nimbaro_bench::Goal;

struct Run {
    std::string when;  // the first line: "# date; machine"
    std::vector<Figure> figures;
};

// Any text other than the two signs becomes Record, for which target_text shows no target.
Goal goal_of(const std::string& text) {
    return text == "<=" ? Goal::AtMost : text == ">=" ? Goal::AtLeast : Goal::Record;
}

// A file that cannot be opened gives an empty Run, which is how a first run, with nothing before
// it, ends up showing "none" as its previous run.
Run read_run(const fs::path& path) {
    Run run;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        // If there are several such lines, the last one is kept.
        if (line.rfind("# ", 0) == 0) {
            run.when = line.substr(2);
            continue;
        }
        std::vector<std::string> f;
        std::stringstream fields(line);
        std::string field;
        while (std::getline(fields, field, '\t')) f.push_back(field);
        // The detail is optional: getline yields no field after a trailing tab, so a line with an
        // empty detail splits into six fields, not seven. Shorter lines are skipped.
        if (f.size() < 6) continue;
        Figure fig;
        fig.area = f[0];
        fig.name = f[1];
        fig.value = std::atof(f[2].c_str());
        fig.goal = goal_of(f[3]);
        fig.target = std::atof(f[4].c_str());
        fig.unit = f[5];
        fig.detail = f.size() > 6 ? f[6] : "";
        run.figures.push_back(fig);
    }
    return run;
}

// Gives what follows the first colon on the first line that starts with key, without leading
// blanks: "model name : X" gives "X". The result is empty when no line matches or the file cannot
// be opened.
std::string first_match(const char* path, const std::string& key) {
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0 && line.find(':') != std::string::npos) {
            std::string value = line.substr(line.find(':') + 1);
            return value.substr(value.find_first_not_of(" \t"));
        }
    return "";
}

// The load is the one-minute average, a hint of how busy the machine was during the run. Both
// structures start zeroed, so a failed call leaves empty names or a load of 0.00.
std::string this_machine() {
    utsname u{};
    uname(&u);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    char text[512];
    std::snprintf(text, sizeof text, "%s, %ld cores, %s %s, load %.2f at the end",
                  first_match("/proc/cpuinfo", "model name").c_str(), sysconf(_SC_NPROCESSORS_ONLN),
                  u.sysname, u.release, load[0]);
    return text;
}

std::string now_text() {
    char text[64];
    const std::time_t t = std::time(nullptr);
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", std::gmtime(&t));
    return text;
}

// Fewer decimals as the value grows: 123.4 gives "123", 12.34 gives "12.3" and 1.25 gives "1.250".
std::string number(double x) {
    char text[64];
    std::snprintf(text, sizeof text, x >= 100 ? "%.0f" : x >= 10 ? "%.1f" : "%.3f", x);
    return text;
}

std::string target_text(const Figure& f) {
    if (f.goal == Goal::Record) return "";
    return std::string(nimbaro_bench::goal_text(f.goal)) + " " + number(f.target);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s THIS_RUN.tsv PREVIOUS_RUN.tsv RESULTS.md\n", argv[0]);
        return 2;
    }
    const fs::path this_path = argv[1], previous_path = argv[2], results_path = argv[3];
    Run current = read_run(this_path);
    const Run previous = read_run(previous_path);
    // Replaces any header read from the file. The same text later heads the saved run, so the next
    // report shows it as the previous run.
    current.when = now_text() + "; " + this_machine();
    std::map<std::string, const Figure*> before;
    // The map points into previous.figures, so that vector must stay unchanged while the map is in
    // use. If an area and name occur twice, the later figure wins.
    for (const auto& f : previous.figures) before[f.area + "/" + f.name] = &f;

    // These point into current.figures, which must not grow or be reordered from here on.
    std::vector<const Figure*> over;
    std::printf("\n%-9s %-52s %10s %10s\n", "area", "figure", "value", "target");
    for (const auto& f : current.figures) {
        const bool ok = nimbaro_bench::meets_target(f);
        if (!ok) over.push_back(&f);
        std::printf("%-9s %-52s %10s %10s  %s\n", f.area.c_str(), f.name.c_str(),
                    number(f.value).c_str(), target_text(f).c_str(), ok ? "" : "OVER TARGET");
    }
    if (over.empty()) {
        std::printf("\nevery figure within its target\n");
    } else {
        std::printf("\n%zu figures beyond their target:\n", over.size());
        for (const auto* f : over)
            std::printf("  %s / %s: %s (target %s)\n", f->area.c_str(), f->name.c_str(),
                        number(f->value).c_str(), target_text(*f).c_str());
    }

    // Opening the file empties the old report. Nothing is lost by that, because the earlier
    // figures come from the previous run's own file, already in memory.
    std::ofstream md(results_path);
    md << "# Benchmark results\n\n"
       << "Written by `make bench` (bench/summary). Medians of interleaved rounds; the\n"
       << "previous run's figures beside this run's show the spread between two runs.\n\n"
       << "- this run: " << current.when << "\n"
       << "- previous run: " << (previous.when.empty() ? "none" : previous.when) << "\n\n"
       << "| area | figure | this run | previous run | target | | measured |\n"
       << "|---|---|---|---|---|---|---|\n";
    // Rows follow the current run: a figure new to it has a blank previous value, and one found
    // only in the previous run is not listed.
    for (const auto& f : current.figures) {
        const auto was = before.find(f.area + "/" + f.name);
        md << "| " << f.area << " | " << f.name << " | " << number(f.value) << " | "
           << (was == before.end() ? "" : number(was->second->value)) << " | " << target_text(f)
           << " | " << (nimbaro_bench::meets_target(f) ? "" : "**over**") << " | " << f.detail
           << " |\n";
    }
    if (!over.empty()) {
        md << "\nBeyond their target in this run:\n\n";
        for (const auto* f : over)
            md << "- " << f->area << " / " << f->name << ": " << number(f->value) << " (target "
               << target_text(*f) << ")\n";
    }
    // Closing flushes the buffer, so the test below also catches a write that fails only at the
    // end, as on a full disk. A failure is reported, but the exit status stays 0.
    md.close();
    if (!md) std::fprintf(stderr, "%s: cannot write the results\n", results_path.c_str());

    // This run becomes the previous one for the next.
    std::ofstream keep(previous_path);
    // Opening keep has emptied the previous run's file, so read_run must have read it before this
    // point. The "# " prefix is what read_run looks for to fill when.
    keep << "# " << current.when << "\n";
    std::ifstream figures(this_path);
    std::string line;
    // Lines are copied as text, not rebuilt from the parsed figures, so values keep their full
    // digits. Old header lines are left out, so that the new one is the only one.
    while (std::getline(figures, line))
        if (line.rfind("# ", 0) != 0) keep << line << "\n";
    std::printf("\nwritten: %s\n", results_path.c_str());
    return 0;
}
