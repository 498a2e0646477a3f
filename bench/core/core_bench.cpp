// The device core against stock lua5.1 on the benchmark programs, in one
// run. Per program: the best CPU time of stock and of our core, their ratio
// (ours / stock) and its geometric mean; and for each variant of our core
// given (the same core with a part left out), our time over the variant's,
// which is what that part costs. The figures are for the record (the targets
// are on whole runs, bench/system); a program that fails or prints something
// else than stock fails the run.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "bench/bench_results.h"

namespace {

constexpr int ROUNDS = 3;

struct Run {
    bool ok = false;
    double seconds = 0;
    std::string output;
};

std::string slurp(const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// Runs `command': the program's output on stdout, its best time on stderr.
Run run(const std::string& command) {
    // Named after this process, so that benchmarks run at the same time by others on the
    // machine never read each other's output.
    const std::string tag = std::to_string(getpid());
    std::string out = std::filesystem::temp_directory_path() / ("nimbaro_bench_out." + tag);
    std::string err = std::filesystem::temp_directory_path() / ("nimbaro_bench_err." + tag);
    Run r;
    r.ok = std::system((command + " >" + out + " 2>" + err).c_str()) == 0;
    r.output = slurp(out);
    std::string timing = slurp(err);
    r.ok = r.ok && std::sscanf(timing.c_str(), "%lf", &r.seconds) == 1;
    if (!r.ok) r.output = timing;
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

struct Variant {
    std::string name;
    std::string command;                // run with " PROGRAM REPEATS"
    std::vector<std::string> programs;  // empty: all
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr,
                     "usage: %s PROGRAM_DIR[:PROGRAM_DIR...] STOCK_TIMER REPEATS RUNNER "
                     "[NAME=RUNNER[:PROGRAM,...] ...]\n",
                     argv[0]);
        return 2;
    }
    std::string dir = argv[1], timer = argv[2], repeats = argv[3];
    std::vector<Variant> variants = {{"stock", "lua5.1 " + std::string(timer), {}},
                                     {"ours", argv[4], {}}};
    for (int i = 5; i < argc; i++) {
        std::string spec = argv[i];
        Variant v;
        v.name = spec.substr(0, spec.find('='));
        std::string rest = spec.substr(spec.find('=') + 1);
        v.command = rest.substr(0, rest.find(':'));
        if (rest.find(':') != std::string::npos) {
            std::string list = rest.substr(rest.find(':') + 1);
            for (size_t at = 0; at <= list.size();) {
                size_t comma = std::min(list.find(',', at), list.size());
                v.programs.push_back(list.substr(at, comma - at));
                at = comma + 1;
            }
        }
        variants.push_back(v);
    }

    std::vector<std::filesystem::path> programs;
    for (size_t at = 0; at <= dir.size();) {
        const size_t colon = std::min(dir.find(':', at), dir.size());
        for (const auto& e : std::filesystem::directory_iterator(dir.substr(at, colon - at)))
            if (e.path().extension() == ".lua") programs.push_back(e.path());
        at = colon + 1;
    }
    std::sort(programs.begin(), programs.end(),
              [](const auto& a, const auto& b) { return a.filename() < b.filename(); });
    if (programs.empty()) {
        std::fprintf(stderr, "no programs in %s\n", dir.c_str());
        return 1;
    }

    std::vector<double> log_sums(variants.size(), 0.0);
    std::vector<int> counts(variants.size(), 0);
    bool all_agree = true;
    for (const auto& p : programs) {
        std::string name = p.filename().string();
        std::vector<Run> best(variants.size());
        // Rounds interleave the variants so that a busy machine slows them alike.
        for (int round = 0; round < ROUNDS; round++) {
            for (size_t v = 0; v < variants.size(); v++) {
                const auto& only = variants[v].programs;
                if (!only.empty() &&
                    std::find(only.begin(), only.end(), p.stem().string()) == only.end())
                    continue;
                Run r = run(variants[v].command + " " + p.string() + " " + repeats);
                if (!r.ok) {
                    std::fprintf(stderr, "%s on %s failed:\n%s", name.c_str(),
                                 variants[v].name.c_str(), r.output.c_str());
                    return 1;
                }
                if (round == 0 || r.seconds < best[v].seconds) best[v] = r;
            }
        }
        bool agree = best[0].output == best[1].output;
        all_agree = all_agree && agree;
        double ratio = best[1].seconds / best[0].seconds;
        log_sums[1] += std::log(ratio);
        counts[1]++;
        std::printf("%-14s stock %.4f s  ours %.4f s  ours/stock %.3f", name.c_str(),
                    best[0].seconds, best[1].seconds, ratio);
        char detail[128];
        std::snprintf(detail, sizeof detail, "CPU: ours %.3f s, lua5.1 %.3f s", best[1].seconds,
                      best[0].seconds);
        nimbaro_bench::record({"core", p.stem().string() + " core/lua5.1", ratio,
                               nimbaro_bench::Goal::Record, 0, "x", detail});
        for (size_t v = 2; v < variants.size(); v++) {
            if (!best[v].ok) continue;
            double r = best[1].seconds / best[v].seconds;
            log_sums[v] += std::log(r);
            counts[v]++;
            std::printf("  ours/%s %.3f", variants[v].name.c_str(), r);
            nimbaro_bench::record({"core", p.stem().string() + " core/" + variants[v].name, r,
                                   nimbaro_bench::Goal::Record, 0, "x", ""});
        }
        std::printf("%s\n", agree ? "" : "  OUTPUT DIFFERS FROM STOCK");
    }
    std::printf("geometric mean ours/stock: %.3f\n", std::exp(log_sums[1] / counts[1]));
    nimbaro_bench::record({"core", "geomean core/lua5.1", std::exp(log_sums[1] / counts[1]),
                           nimbaro_bench::Goal::Record, 0, "x", "CPU time of the core alone"});
    for (size_t v = 2; v < variants.size(); v++)
        if (counts[v]) {
            std::printf("geometric mean ours/%s: %.3f\n", variants[v].name.c_str(),
                        std::exp(log_sums[v] / counts[v]));
            nimbaro_bench::record({"core", "geomean core/" + variants[v].name,
                                   std::exp(log_sums[v] / counts[v]), nimbaro_bench::Goal::Record,
                                   0, "x", ""});
        }
    return all_agree ? 0 : 1;
}
