#include "interpreter/diagnostics/profile_watch.h"

#include "interpreter/diagnostics/call_stack.h"
#include "interpreter/host/host.h"

namespace interpreter {

ScriptProfileWatch::ScriptProfileWatch(Host& host, lua_State* L) : host_(host), L_(L) {
    if (!host.observer) return;
    profile_ = host.observer->wants_profile();
    stats_ = host.observer->wants_stats();
    if (!profile_ && !stats_) return;
    observer_ = host.observer;
    passed_on_ = host.bus.time_watch();
    accounted_until_ns_ = host.bus.now_ns();
    host.bus.set_time_watch(this);
    host.profile = this;
}

ScriptProfileWatch::~ScriptProfileWatch() {
    if (!observer_) return;
    if (stats_) sample_memory();
    host_.profile = nullptr;
    host_.bus.set_time_watch(passed_on_);
}

void ScriptProfileWatch::sample_memory() {
    const size_t bytes = ldev_bytes_in_use(L_);
    const size_t limit = ldev_memory_limit(L_);
    // A waiting script is looked at every frame: the observer hears only of a change.
    if (sampled_ && bytes == sampled_bytes_ && limit == sampled_limit_) return;
    sampled_ = true;
    sampled_bytes_ = bytes;
    sampled_limit_ = limit;
    observer_->memory_in_use(bytes, unsigned(limit / 1024));
}

void ScriptProfileWatch::report(uint64_t instruction_ns, uint64_t wait_ns) {
    if (!profile_) return;
    ScriptFrame where;
    if (!innermost_lua_frame(L_, where)) where.line = -1;  // between Lua functions
    observer_->time_taken(where, instruction_ns, wait_ns);
}

void ScriptProfileWatch::instructions_charged(uint64_t ns) {
    const uint64_t now = host_.bus.now_ns();
    const uint64_t waited = now > accounted_until_ns_ ? now - accounted_until_ns_ : 0;
    report(ns, waited);
    accounted_until_ns_ = now + ns;
    if (stats_) sample_memory();
}

void ScriptProfileWatch::on_time(uint64_t now) {
    // Time beyond what the safe points charged went by in halts (or in device routines
    // that spend time of their own).
    if (now > accounted_until_ns_) {
        if (profile_) report(0, now - accounted_until_ns_);
        accounted_until_ns_ = now;
    }
    // A script that mostly waits reaches few safe points: its memory is read after the
    // waits too, so the live figures follow it.
    if (stats_) sample_memory();
    if (passed_on_) passed_on_->on_time(now);
}

}  // namespace interpreter
