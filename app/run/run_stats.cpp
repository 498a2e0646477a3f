#include "app/run/run_stats.h"

#include <cstdio>

#include "launcher/store_editor.h"

namespace app {

namespace {

uint32_t store_free_bytes(platform::Machine& machine) {
    launcher::StoreEditor editor(machine);
    launcher::StoreContext& store = editor.context();
    const uint32_t limit =
        launcher::far_to_linear(launcher::store_area_start(store, platform::RECORD_LIMIT));
    const uint32_t used_end = launcher::store_first_free(store);
    return limit > used_end ? limit - used_end : 0;
}

std::string kib(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024.0);
    return text;
}

}  // namespace

std::string RunStats::summary(platform::Machine& machine, double real_seconds) const {
    const uint64_t now = machine.clock().now_ns();
    const uint64_t halted = std::min(machine.halted_ns(), now);
    const double seconds = double(now) / 1e9;
    char line[200];
    std::string out;
    std::snprintf(line, sizeof line,
                  "nimbaro: stats: %.2f s of device time in %.3f s, %.1f x real time\n", seconds,
                  real_seconds, real_seconds > 0 ? seconds / real_seconds : 0.0);
    out += line;
    if (memory_seen) {
        out += "  memory  " + kib(memory_now) + " in use at the end, " + kib(memory_peak) +
               " at most, of " + std::to_string(memory_limit_kb) + " KiB\n";
    } else {
        out += "  memory  no script ran\n";
    }
    out += "  store   " + std::to_string(store_free_bytes(machine)) + " bytes free\n";
    std::snprintf(line, sizeof line, "  cpu     %.1f %% busy, the rest halted\n",
                  now ? 100.0 * double(now - halted) / double(now) : 0.0);
    out += line;
    std::snprintf(line, sizeof line, "  grey    %.1f pictures a second\n",
                  seconds > 0 ? double(pictures) / seconds : 0.0);
    out += line;
    return out;
}

}  // namespace app
