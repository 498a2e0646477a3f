// The core against stock lua5.1 on the benchmark programs, in one run: per
// program the best CPU time of each, their ratio (ours / stock), the ratio
// of ours without safe points, and the geometric mean of the ratios. The
// outputs must agree: the programs are exact with 32-bit floats.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int ROUNDS = 3;

struct Run {
  bool ok = false;
  double seconds = 0;
  std::string output;
};

// Runs `command' with stdout to one file and stderr to another.
Run run(const std::string& command) {
  std::string out = std::filesystem::temp_directory_path() / "nimbaro_bench_out.txt";
  std::string err = std::filesystem::temp_directory_path() / "nimbaro_bench_err.txt";
  Run r;
  r.ok = std::system((command + " >" + out + " 2>" + err).c_str()) == 0;
  auto slurp = [](const std::string& path) {
    std::string text;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
      char buffer[4096];
      size_t n;
      while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      std::fclose(f);
    }
    return text;
  };
  r.output = slurp(out);
  std::string timing = slurp(err);
  r.ok = r.ok && std::sscanf(timing.c_str(), "%lf", &r.seconds) == 1;
  if (!r.ok) r.output = timing;
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s PROGRAMS_DIR RUNNER RUNNER_NO_SAFEPOINTS STOCK_TIMER REPEATS\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1], runner = argv[2], runner_nosp = argv[3], timer = argv[4], repeats = argv[5];
  std::vector<std::filesystem::path> programs;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.path().extension() == ".lua") programs.push_back(e.path());
  std::sort(programs.begin(), programs.end());
  if (programs.empty()) {
    std::fprintf(stderr, "no programs in %s\n", dir.c_str());
    return 1;
  }
  std::printf("%-14s %10s %10s %10s %8s %12s\n", "program", "stock s", "ours s", "no-sp s", "ratio",
              "no-sp ratio");
  double log_sum = 0, log_sum_nosp = 0;
  bool all_agree = true;
  for (const auto& p : programs) {
    // Rounds interleave the three so that a busy machine slows them alike;
    // the best time of each counts.
    Run stock, ours, nosp;
    for (int round = 0; round < ROUNDS; round++) {
      Run s = run("lua5.1 " + timer + " " + p.string() + " " + repeats);
      Run o = run(runner + " " + p.string() + " " + repeats);
      Run n = run(runner_nosp + " " + p.string() + " " + repeats);
      if (!s.ok || !o.ok || !n.ok) {
        std::fprintf(stderr, "%s failed:\n%s%s%s", p.filename().c_str(), s.output.c_str(),
                     o.output.c_str(), n.output.c_str());
        return 1;
      }
      if (round == 0 || s.seconds < stock.seconds) stock = s;
      if (round == 0 || o.seconds < ours.seconds) ours = o;
      if (round == 0 || n.seconds < nosp.seconds) nosp = n;
    }
    bool agree = stock.output == ours.output;
    all_agree = all_agree && agree;
    double ratio = ours.seconds / stock.seconds, ratio_nosp = nosp.seconds / stock.seconds;
    log_sum += std::log(ratio);
    log_sum_nosp += std::log(ratio_nosp);
    std::printf("%-14s %10.4f %10.4f %10.4f %8.3f %12.3f%s\n", p.filename().c_str(), stock.seconds,
                ours.seconds, nosp.seconds, ratio, ratio_nosp, agree ? "" : "  OUTPUT DIFFERS");
  }
  double n = static_cast<double>(programs.size());
  std::printf("geometric mean of ratios: %.3f (without safe points %.3f)\n", std::exp(log_sum / n),
              std::exp(log_sum_nosp / n));
  return all_agree ? 0 : 1;
}
