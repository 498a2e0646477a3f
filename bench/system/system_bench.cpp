// Whole runs of `nimbaro run --display none` against stock lua5.1 and LuaJIT's
// interpreter (luajit -joff) on the same programs, in wall time, the way a user meets
// them: every program, start and end included. Rounds interleave the commands so that a
// busy machine slows them alike; each ratio is the median of the rounds' own ratios, so
// that a slow spell of the machine, which slows both sides of a round, cancels. Also: the
// start of a run on an empty script, peak memory, grey-mode frames per second, and what
// --screenshot, --gif and --stats add to a run. Figures go to the results file
// (bench_results.h); the program fails only when a command cannot be run or gives the
// wrong output.
//
// Usage: system_bench NIMBARO SYSTEM_DIR ROUNDS PROGRAM_DIR...

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_results.h"

namespace {

namespace fs = std::filesystem;
using nimbaro_bench::Figure;
using nimbaro_bench::Goal;

constexpr const char* AREA = "system";
constexpr double DEVICE_FRAME_HZ = 64;
// Runs of a few milliseconds (start-up, the waits) are taken many times a round: one
// sample each is mostly the machine's noise, and a hundred cost a second or two. The
// grey animation, under a second a run, is taken a few times a round.
constexpr int SHORT_RUNS_PER_ROUND = 20;
constexpr int ANIMATION_RUNS_PER_ROUND = 3;

struct Measured {
    bool ran = false;
    int status = -1;
    double seconds = 0;
    double peak_mib = 0;
    std::string output;
};

// Runs argv with standard input from /dev/null and standard error discarded; keeps
// standard output, the wall time and the peak resident size.
Measured run_once(const std::vector<std::string>& argv) {
    Measured m;
    int out[2];
    if (pipe(out) != 0) return m;
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null_in = open("/dev/null", O_RDONLY);
        const int null_err = open("/dev/null", O_WRONLY);
        dup2(null_in, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(null_err, STDERR_FILENO);
        close(out[0]);
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    close(out[1]);
    if (pid < 0) {
        close(out[0]);
        return m;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0) m.output.append(buffer, size_t(n));
    close(out[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) return m;
    m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    m.ran = WIFEXITED(status) && WEXITSTATUS(status) != 127;
    m.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m.peak_mib = double(usage.ru_maxrss) / 1024.0;
    return m;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    const size_t h = v.size() / 2;
    return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

double geomean(const std::vector<double>& v) {
    double sum = 0;
    for (double x : v) sum += std::log(x);
    return v.empty() ? 0 : std::exp(sum / double(v.size()));
}

std::string fixed(double x, int digits) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", digits, x);
    return text;
}

// One command measured over the rounds.
struct Series {
    explicit Series(std::vector<std::string> command = {}, int status = 0)
        : argv(std::move(command)), expected_status(status) {}

    std::vector<std::string> argv;
    int expected_status;
    std::vector<double> seconds;
    std::vector<double> peak_mib;
    std::string output;
    bool failed = false;

    void run() {
        const Measured m = run_once(argv);
        if (!m.ran || m.status != expected_status) {
            if (!failed) {
                std::string line;
                for (const auto& a : argv) line += a + " ";
                std::fprintf(stderr, "system_bench: %s: exit status %d\n", line.c_str(), m.status);
            }
            failed = true;
            return;
        }
        seconds.push_back(m.seconds);
        peak_mib.push_back(m.peak_mib);
        output = m.output;
    }
    double time() const { return median(seconds); }
    double peak() const {
        return peak_mib.empty() ? 0 : *std::max_element(peak_mib.begin(), peak_mib.end());
    }
};

// The median of the ratios of the runs made side by side (the same round, the same place
// in it); the ratio of the medians when a side failed a run and the two do not pair up.
double paired_ratio(const Series& a, const Series& b) {
    if (a.seconds.empty() || a.seconds.size() != b.seconds.size()) return a.time() / b.time();
    std::vector<double> ratios;
    for (size_t i = 0; i < a.seconds.size(); i++) ratios.push_back(a.seconds[i] / b.seconds[i]);
    return median(ratios);
}

struct Program {
    std::string name;
    Series ours, stock, jit;
};

// The device prints "execution:" before the script's text and no line break after it.
bool same_output(const std::string& device, const std::string& stock) {
    std::string expected = stock;
    while (!expected.empty() && expected.back() == '\n') expected.pop_back();
    return !expected.empty() && device.find(expected) != std::string::npos;
}

int frames_of(const fs::path& script) {
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    std::smatch m;
    const std::string s = text.str();
    if (std::regex_search(s, m, std::regex("local FRAMES = ([0-9]+)"))) return std::stoi(m[1]);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s NIMBARO SYSTEM_DIR ROUNDS PROGRAM_DIR...\n", argv[0]);
        return 2;
    }
    const std::string nimbaro = argv[1];
    const fs::path system_dir = argv[2];
    const int rounds = std::max(1, std::atoi(argv[3]));
    const std::string prelude = (system_dir / "stock_prelude.lua").string();
    const std::string shot =
        (fs::temp_directory_path() / ("nimbaro-bench-" + std::to_string(getpid()) + ".png"))
            .string();
    const std::string gif =
        (fs::temp_directory_path() / ("nimbaro-bench-" + std::to_string(getpid()) + ".gif"))
            .string();

    std::vector<fs::path> paths;
    for (int i = 4; i < argc; i++)
        for (const auto& e : fs::directory_iterator(argv[i]))
            if (e.path().extension() == ".lua") paths.push_back(e.path());
    std::sort(paths.begin(), paths.end(),
              [](const fs::path& a, const fs::path& b) { return a.filename() < b.filename(); });

    std::vector<Program> programs;
    for (const auto& p : paths) {
        Program prog;
        prog.name = p.stem().string();
        prog.ours.argv = {nimbaro, "run", p.string(), "--display", "none"};
        prog.stock.argv = {"lua5.1", prelude, p.string()};
        prog.jit.argv = {"luajit", "-joff", prelude, p.string()};
        programs.push_back(std::move(prog));
    }
    const std::string empty = (system_dir / "empty.lua").string();
    const std::string animation = (system_dir / "grey_animation.lua").string();
    const std::string waiting = (system_dir / "grey_wait.lua").string();
    Series start_ours({nimbaro, "run", empty, "--display", "none"});
    Series start_stock({"lua5.1", "-e", ""});
    Series anim({nimbaro, "run", animation, "--display", "none"});
    Series anim_shot({nimbaro, "run", animation, "--display", "none", "--screenshot", shot});
    Series anim_gif({nimbaro, "run", animation, "--display", "none", "--gif", gif});
    Series anim_stats({nimbaro, "run", animation, "--display", "none", "--stats"});
    const std::vector<std::string> wait_args = {nimbaro, "run",       waiting, "--display",
                                                "none",  "--timeout", "600000"};
    Series wait(wait_args, 124);
    Series wait_shot(wait_args, 124);
    wait_shot.argv.insert(wait_shot.argv.end(), {"--screenshot", shot});
    Series wait_gif(wait_args, 124);
    wait_gif.argv.insert(wait_gif.argv.end(), {"--gif", gif});
    Series wait_stats(wait_args, 124);
    wait_stats.argv.push_back("--stats");

    for (int round = 0; round < rounds; round++) {
        std::fprintf(stderr, "\rsystem_bench: round %d of %d", round + 1, rounds);
        for (auto& p : programs) {
            p.ours.run();
            p.stock.run();
            p.jit.run();
        }
        for (int i = 0; i < SHORT_RUNS_PER_ROUND; i++) {
            start_ours.run();
            start_stock.run();
        }
        // Every other pass in the reverse order, so that none gains from its place.
        for (int i = 0; i < ANIMATION_RUNS_PER_ROUND; i++) {
            std::vector<Series*> animations = {&anim, &anim_shot, &anim_gif, &anim_stats};
            if ((round * ANIMATION_RUNS_PER_ROUND + i) % 2)
                std::reverse(animations.begin(), animations.end());
            for (Series* s : animations) s->run();
        }
        for (int i = 0; i < SHORT_RUNS_PER_ROUND; i++) {
            wait.run();
            wait_shot.run();
            wait_gif.run();
            wait_stats.run();
        }
    }
    std::fprintf(stderr, "\n");
    fs::remove(shot);
    fs::remove(gif);

    bool sound = true;
    std::vector<double> vs_stock, vs_jit;
    double worst_memory = 0;
    std::string worst_memory_program;
    for (auto& p : programs) {
        if (p.ours.failed || p.stock.failed || p.jit.failed) {
            sound = false;
            continue;
        }
        if (!same_output(p.ours.output, p.stock.output)) {
            std::fprintf(stderr, "system_bench: %s: the device printed \"%s\", stock \"%s\"\n",
                         p.name.c_str(), p.ours.output.c_str(), p.stock.output.c_str());
            sound = false;
        }
        const double r_stock = paired_ratio(p.ours, p.stock);
        const double r_jit = paired_ratio(p.ours, p.jit);
        vs_stock.push_back(r_stock);
        vs_jit.push_back(r_jit);
        nimbaro_bench::record({AREA, p.name + " ours/lua5.1", r_stock, Goal::AtMost, 1.0, "x",
                               "ours " + fixed(p.ours.time(), 3) + " s, lua5.1 " +
                                   fixed(p.stock.time(), 3) + " s, luajit -joff " +
                                   fixed(p.jit.time(), 3) + " s"});
        nimbaro_bench::record(
            {AREA, p.name + " ours/luajit-joff", r_jit, Goal::Record, 0, "x", ""});
        const double memory = p.ours.peak() / p.stock.peak();
        if (memory > worst_memory) {
            worst_memory = memory;
            worst_memory_program = p.name + ": ours " + fixed(p.ours.peak(), 1) + " MiB, lua5.1 " +
                                   fixed(p.stock.peak(), 1) + " MiB";
        }
    }
    if (!vs_stock.empty()) {
        nimbaro_bench::record({AREA, "geomean ours/lua5.1", geomean(vs_stock), Goal::AtMost, 0.80,
                               "x", std::to_string(vs_stock.size()) + " programs"});
        nimbaro_bench::record({AREA, "geomean ours/luajit-joff", geomean(vs_jit), Goal::AtMost, 1.6,
                               "x", std::to_string(vs_jit.size()) + " programs"});
        nimbaro_bench::record({AREA, "peak memory ours/lua5.1 (worst program)", worst_memory,
                               Goal::AtMost, 2.0, "x", worst_memory_program});
    }
    if (!start_ours.failed && !start_stock.failed) {
        nimbaro_bench::record({AREA, "start-up empty script ours/lua5.1 -e \"\"",
                               paired_ratio(start_ours, start_stock), Goal::AtMost, 3.0, "x",
                               "ours " + fixed(start_ours.time() * 1000, 1) + " ms " +
                                   fixed(start_ours.peak(), 1) + " MiB, lua5.1 " +
                                   fixed(start_stock.time() * 1000, 1) + " ms " +
                                   fixed(start_stock.peak(), 1) + " MiB"});
        nimbaro_bench::record({AREA, "peak memory empty script ours/lua5.1",
                               start_ours.peak() / start_stock.peak(), Goal::AtMost, 2.0, "x", ""});
    } else {
        sound = false;
    }
    if (!anim.failed && !start_ours.failed) {
        const int frames = frames_of(animation);
        const double fps = frames / std::max(1e-6, anim.time() - start_ours.time());
        nimbaro_bench::record({AREA, "grey animation frames/s over the device's 64 Hz",
                               fps / DEVICE_FRAME_HZ, Goal::AtLeast, 2000, "x",
                               fixed(fps, 0) + " frames/s, " + std::to_string(frames) +
                                   " frames in " + fixed(anim.time(), 3) + " s"});
    }
    if (!anim.failed && !anim_shot.failed)
        nimbaro_bench::record(
            {AREA, "--screenshot on the grey animation", paired_ratio(anim_shot, anim),
             Goal::AtMost, 1.10, "x",
             fixed(anim_shot.time(), 3) + " s against " + fixed(anim.time(), 3) + " s"});
    // What an option that watches the run adds to it, on the animation and on the wait.
    const auto added = [](const std::string& figure, const Series& with, const Series& without) {
        if (with.failed || without.failed) return;
        nimbaro_bench::record(
            {AREA, figure, paired_ratio(with, without), Goal::AtMost, 1.10, "x",
             fixed(with.time(), 3) + " s against " + fixed(without.time(), 3) + " s"});
    };
    added("--screenshot on 10 min of grey waiting", wait_shot, wait);
    added("--gif on the grey animation", anim_gif, anim);
    added("--gif on 10 min of grey waiting", wait_gif, wait);
    added("--stats on the grey animation", anim_stats, anim);
    added("--stats on 10 min of grey waiting", wait_stats, wait);
    return sound ? 0 : 1;
}
