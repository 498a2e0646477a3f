// Whole-picture operations against the plain host copy of the same 3072 bytes, measured
// in the same run. The memory layer is thin enough when neither costs more than
// RATIO_LIMIT times the plain copy. A ratio beyond it is marked, never a failure.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_results.h"
#include "bench/ratio_reporter.h"
#include "devlib/screen.h"
#include "platform/machine/machine.h"

namespace {

constexpr double RATIO_LIMIT = 4.0;
// Must match the name of the registered function below, since the results are keyed by function
// name; otherwise main finds no reference and prints no ratios.
constexpr const char* REFERENCE = "memcpy_3072";

// Each device benchmark builds its own rig before the timed loop, so set-up is not measured and no
// state passes from one benchmark to the next. The sink drops console text.
struct Rig {
    std::unique_ptr<platform::Machine> machine;
    devlib::ModeState mode;
    Rig() {
        platform::MachineSettings s;
        s.console_sink = [](std::string_view) {};
        machine = std::make_unique<platform::Machine>(std::move(s));
    }
    // This body runs before the members are destroyed, so frame_isr is reset while the machine
    // still exists.
    ~Rig() { mode.frame_isr.reset(); }
};

void memcpy_3072(benchmark::State& state) {
    std::vector<uint8_t> from(devlib::GREY_PICTURE_BYTES, 0x5A), to(devlib::GREY_PICTURE_BYTES);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        // Nothing reads the copy, so without these two calls the compiler could drop the memcpy
        // and the reference time would mean nothing.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void scr_refresh(benchmark::State& state) {
    Rig rig;
    devlib::Device d{*rig.machine, rig.mode};
    for (auto _ : state) {
        devlib::scr_refresh(d);
        benchmark::ClobberMemory();
    }
}

void scr_load(benchmark::State& state) {
    Rig rig;
    devlib::Device d{*rig.machine, rig.mode};
    std::array<uint8_t, devlib::GREY_PICTURE_BYTES> picture;
    picture.fill(0xA5);
    for (auto _ : state) {
        devlib::scr_load(d, picture);
        benchmark::ClobberMemory();
    }
}

void scr_load_far(benchmark::State& state) {
    Rig rig;
    devlib::Device d{*rig.machine, rig.mode};
    for (auto _ : state) {
        // The source here is a far pointer, where scr_load above passes a host array. Nothing
        // fills that picture first, as only the time counts.
        devlib::scr_load(d, platform::FarPtr{0x3000, 0x0001});
        benchmark::ClobberMemory();
    }
}

BENCHMARK(memcpy_3072);
BENCHMARK(scr_refresh);
BENCHMARK(scr_load);
BENCHMARK(scr_load_far);

}  // namespace

int main(int argc, char** argv) {
    const auto ns_per_iteration = nimbaro_bench::run_benchmarks(&argc, argv);

    const auto reference = ns_per_iteration.find(REFERENCE);
    if (reference == ns_per_iteration.end()) return 0;  // filtered out
    std::printf("\nratio to %s (limit %.1f):\n", REFERENCE, RATIO_LIMIT);
    for (const auto& [name, ns] : ns_per_iteration) {
        if (name == REFERENCE) continue;
        const double ratio = ns / reference->second;
        // The figure is recorded whether or not it meets the limit. With 40 ns for the reference,
        // 120 ns gives 3.00 and "ok", while 240 ns gives 6.00 and the mark.
        nimbaro_bench::record({"screen", name + "/" + REFERENCE, ratio, nimbaro_bench::Goal::AtMost,
                               RATIO_LIMIT, "x", ""});
        std::printf("  %-14s %8.1f ns  %5.2f  %s\n", name.c_str(), ns, ratio,
                    ratio <= RATIO_LIMIT ? "ok" : "OVER THE LIMIT");
    }
    return 0;
}
