/*
 * Works out the figures of a run from the machine's clock, halts and store and from what the
 * scripts reported. RunStats::summary takes them once over the whole run. LiveFigures::refresh
 * takes them again and again, as differences between now and the oldest moment it still keeps.
 * Both rest on unsigned counters, so they see to it that no subtraction goes below zero.
 */
#include "app/run/run_stats.h"

#include <algorithm>

#include "launcher/store_editor.h"

namespace app {

uint32_t store_free_bytes(platform::Machine& machine) {
    launcher::StoreEditor editor(machine);
    launcher::StoreContext& store = editor.context();
    const uint32_t limit =
        launcher::far_to_linear(launcher::store_area_start(store, platform::RECORD_LIMIT));
    const uint32_t used_end = launcher::store_first_free(store);
    // A used end at or past the limit counts as no free room instead of wrapping to a huge number.
    return limit > used_end ? limit - used_end : 0;
}

namespace {

void copy_memory(const RunStats& stats, StatusFigures& f) {
    f.memory_seen = stats.memory_seen;
    f.memory_now = stats.memory_now;
    f.memory_peak = stats.memory_peak;
    f.memory_limit_kb = stats.memory_limit_kb;
}

}  // namespace

std::string RunStats::summary(platform::Machine& machine, double real_seconds) const {
    const uint64_t now = machine.clock().now_ns();
    const uint64_t halted = std::min(machine.halted_ns(), now);
    const double seconds = double(now) / 1e9;
    StatusFigures f;
    copy_memory(*this, f);
    f.store_free = store_free_bytes(machine);
    // The load is the part of virtual time not spent halted: 2 s with 1.5 s halted gives 0.25.
    f.cpu_share = now ? double(now - halted) / double(now) : 0.0;
    f.grey_per_second = seconds > 0 ? double(pictures) / seconds : 0.0;
    f.speed = real_seconds > 0 ? seconds / real_seconds : 0.0;
    return stats_summary(f, seconds, real_seconds);
}

// The first call has nothing to compare with, so it sets just memory and store; load, pictures and
// speed follow from the second on.
bool LiveFigures::refresh(platform::Machine& machine, Clock::time_point now) {
    if (!moments_.empty() && now - moments_.back().real < PERIOD) return false;
    Moment m;
    m.real = now;
    m.virtual_ns = machine.clock().now_ns();
    m.halted_ns = std::min(machine.halted_ns(), m.virtual_ns);
    m.pictures = stats_ ? stats_->pictures : 0;
    // A new machine (a restart) starts its clock again: measure from its start.
    if (!moments_.empty() &&
        (m.virtual_ns < moments_.back().virtual_ns || m.halted_ns < moments_.back().halted_ns ||
         m.pictures < moments_.back().pictures)) {
        // The new start is taken to have happened at the last refresh, the latest real time known
        // before it. Without this the differences below would wrap, as the new counters are
        // smaller than the old.
        const Clock::time_point since = moments_.back().real;
        moments_.clear();
        moments_.push_back(Moment{since, 0, 0, 0});
    }
    if (!moments_.empty()) {
        const Moment& from = moments_.front();
        const uint64_t ran = m.virtual_ns - from.virtual_ns;
        const uint64_t halted = std::min(m.halted_ns - from.halted_ns, ran);
        const double real = std::chrono::duration<double>(now - from.real).count();
        // While virtual time stands still (paused) the load stays as it was.
        if (ran > 0) {
            figures_.cpu_share = double(ran - halted) / double(ran);
            figures_.grey_per_second = double(m.pictures - from.pictures) / (double(ran) / 1e9);
        }
        // Unlike the load, the speed is set even when no virtual time passed, so a long pause
        // brings it to 0.
        figures_.speed = real > 0 ? double(ran) / 1e9 / real : 0.0;
    }
    if (stats_) copy_memory(*stats_, figures_);
    figures_.store_free = store_free_bytes(machine);
    moments_.push_back(m);
    if (moments_.size() > SPAN + 1) moments_.pop_front();
    return true;
}

}  // namespace app
