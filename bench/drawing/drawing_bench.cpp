// Each drawing routine beside a reference that writes the same bytes straight into a
// plain host array, measured in the same run. The run and block routines should stay
// within RATIO_LIMIT of their reference; single pixels are reported for the record.
// A ratio beyond its limit is marked, never a failure.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "bench/bench_results.h"
#include "bench/ratio_reporter.h"
#include "devlib/blit.h"
#include "devlib/fills.h"
#include "devlib/lines.h"
#include "devlib/pixels.h"
#include "devlib/text.h"
#include "drawing_reference.h"
#include "platform/machine/machine.h"

namespace {

using drawing_bench::HostPlanes;

constexpr double RATIO_LIMIT = 1.5;
constexpr const char* TEXT_20 = "HELLO, WORLD 0123456";

// Member order matters. The initialiser of d calls make_machine(), which assigns machine and
// writes mode, so both must be constructed before d; declared after it, their own initialisation
// would undo that work.
struct Rig {
    std::unique_ptr<platform::Machine> machine;
    devlib::ModeState mode;
    devlib::Device d{make_machine(), mode};

    platform::Machine& make_machine() {
        platform::MachineSettings s;
        s.console_sink = [](std::string_view) {};
        machine = std::make_unique<platform::Machine>(std::move(s));
        mode.mono = 0;
        return *machine;
    }
};

// Columns 0 and 127, hidden from the optimiser: both sides get them at run time, as a
// caller's arguments arrive.
std::pair<int, int> full_width() {
    int left = 0, right = 127;
    benchmark::DoNotOptimize(left);
    benchmark::DoNotOptimize(right);
    return {left, right};
}

// 16 rows of one wide strip, random pixels.
std::vector<uint8_t> bitmap_16x16() {
    // The fixed seed gives the routine and its reference the same bitmap, and the same one on each
    // run.
    std::mt19937 rng(5);
    std::vector<uint8_t> bm{0, 0, 16, 16};
    // 16 rows of 6 bytes: 96 random bytes after the 4-byte header, 101 in all with the closing
    // zero.
    for (int i = 0; i < 16 * 6; ++i) bm.push_back(uint8_t(rng()));
    bm.push_back(0);
    return bm;
}

// A whole screen of single pixels per iteration, so the loop itself does not dominate.
void scr_pixel(benchmark::State& state) {
    // The rig is built before the timed loop, so the cost of making a machine stays out of the
    // figure.
    Rig rig;
    for (auto _ : state) {
        // 64 rows of 128 pixels make 8192 calls, so the reported time is for a screen, not for one
        // pixel.
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) devlib::scr_pixel(rig.d, int16_t(x), int16_t(y), 2);
        benchmark::ClobberMemory();
    }
}
void ref_pixel(benchmark::State& state) {
    HostPlanes p{};
    for (auto _ : state) {
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 128; ++x) drawing_bench::ref_pixel_mid_grey(p, x, y);
        // ClobberMemory only covers memory the compiler believes others can see. Letting the
        // address of the local array escape first keeps the reference's writes from being dropped
        // as dead.
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
}

void scr_hline_row(benchmark::State& state) {
    Rig rig;
    auto [left, right] = full_width();
    int y = 0;
    for (auto _ : state) {
        devlib::scr_hline(rig.d, int16_t(left), int16_t(right), int16_t(y), 1);
        // Moves to the next row and wraps from 63 to 0, so y stays on the screen. The reference
        // steps the same way, which keeps the two loops comparable.
        y = (y + 1) & 63;
        benchmark::ClobberMemory();
    }
}
void ref_hline_row(benchmark::State& state) {
    HostPlanes p{};
    auto [left, right] = full_width();
    int y = 0;
    for (auto _ : state) {
        drawing_bench::ref_hline_light_grey(p, left, right, y);
        y = (y + 1) & 63;
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
}

void scr_box_screen(benchmark::State& state) {
    Rig rig;
    auto [left, right] = full_width();
    for (auto _ : state) {
        devlib::scr_box(rig.d, int16_t(left), 0, int16_t(right), 63, 3);
        benchmark::ClobberMemory();
    }
}
void ref_box_screen(benchmark::State& state) {
    HostPlanes p{};
    auto [left, right] = full_width();
    for (auto _ : state) {
        drawing_bench::ref_box_dark_grey(p, left, 0, right, 63);
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
}

void scr_blit_16x16(benchmark::State& state) {
    Rig rig;
    std::vector<uint8_t> bm = bitmap_16x16();
    for (auto _ : state) {
        // Covers columns 37 to 52 and rows 20 to 35, well inside the 128 by 64 screen, so no edge
        // cuts the picture. The reference must use the same position.
        devlib::scr_blit(rig.d, 37, 20, bm);
        benchmark::ClobberMemory();
    }
}
void ref_blit_16x16(benchmark::State& state) {
    HostPlanes p{};
    std::vector<uint8_t> bm = bitmap_16x16();
    for (auto _ : state) {
        drawing_bench::ref_blit_wide(p, 37, 20, bm);
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
}

void scr_text_20(benchmark::State& state) {
    Rig rig;
    // Made once outside the loop, so only drawing the text is timed.
    devlib::GlyphSource glyphs = devlib::GlyphSource::builtin();
    for (auto _ : state) {
        devlib::scr_text(rig.d, 3, 10, TEXT_20, glyphs);
        benchmark::ClobberMemory();
    }
}
void ref_text_20(benchmark::State& state) {
    HostPlanes p{};
    for (auto _ : state) {
        drawing_bench::ref_text(p, 3, 10, TEXT_20);
        benchmark::DoNotOptimize(p.data());
        benchmark::ClobberMemory();
    }
}

// Each benchmark is registered under its function's name, the key that PAIRS looks up later.
BENCHMARK(scr_pixel);
BENCHMARK(ref_pixel);
BENCHMARK(scr_hline_row);
BENCHMARK(ref_hline_row);
BENCHMARK(scr_box_screen);
BENCHMARK(ref_box_screen);
BENCHMARK(scr_blit_16x16);
BENCHMARK(ref_blit_16x16);
BENCHMARK(scr_text_20);
BENCHMARK(ref_text_20);

// One line of the closing table: two benchmark names, and whether their ratio is judged against
// RATIO_LIMIT or just reported.
struct Pair {
    const char* routine;
    const char* reference;
    bool held_to_limit;
};
// The strings must match the registered names exactly. A misspelt one is not found in the results
// and its pair is skipped without a message, just like a filtered one.
constexpr Pair PAIRS[] = {
    {"scr_pixel", "ref_pixel", false},          {"scr_hline_row", "ref_hline_row", true},
    {"scr_box_screen", "ref_box_screen", true}, {"scr_blit_16x16", "ref_blit_16x16", true},
    {"scr_text_20", "ref_text_20", true},
};

}  // namespace

int main(int argc, char** argv) {
    // Runs first, since the ratios below need both times of a pair from this same run.
    const auto ns_per_iteration = nimbaro_bench::run_benchmarks(&argc, argv);

    std::printf("\nratio to the host-array reference (limit %.1f for runs and blocks):\n",
                RATIO_LIMIT);
    for (const Pair& pair : PAIRS) {
        auto routine = ns_per_iteration.find(pair.routine);
        auto reference = ns_per_iteration.find(pair.reference);
        if (routine == ns_per_iteration.end() || reference == ns_per_iteration.end()) {
            continue;  // filtered out
        }
        // Above 1 means the routine is slower than its reference. For example, 300 ns against 200
        // ns gives 1.5, which still passes because the limit is inclusive; 320 ns gives 1.6 and is
        // marked.
        double ratio = routine->second / reference->second;
        bool ok = !pair.held_to_limit || ratio <= RATIO_LIMIT;
        // For a pair not held to the limit the target is still passed, but Goal::Record makes
        // meets_target() ignore it.
        nimbaro_bench::record(
            {"drawing", std::string(pair.routine) + "/" + pair.reference, ratio,
             pair.held_to_limit ? nimbaro_bench::Goal::AtMost : nimbaro_bench::Goal::Record,
             RATIO_LIMIT, "x", ""});
        std::printf("  %-15s %9.1f ns  %-15s %9.1f ns  %5.2f  %s\n", pair.routine, routine->second,
                    pair.reference, reference->second, ratio,
                    pair.held_to_limit ? (ok ? "ok" : "OVER THE LIMIT") : "(reported)");
    }
    return 0;
}
