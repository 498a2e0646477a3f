/*
 * Keeps virtual time and the due time of each of two periodic sources; taking an event jumps time
 * to it and moves only that source on by one period.
 */
#include "platform/clock/clock.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {
uint64_t period_ns(double hz) {
    // Written as a negation so that NaN falls back to 1 Hz too; 64 Hz gives 15,625,000 ns.
    if (!(hz > 0.0)) hz = 1.0;
    return std::max<uint64_t>(1, uint64_t(std::llround(1e9 / hz)));
}
}  // namespace

Clock::Clock(const ClockSettings& settings)
    : timer_period_ns_(period_ns(settings.timer_hz)),
      frame_period_ns_(period_ns(settings.frame_hz)),
      next_timer_ns_(timer_period_ns_),
      next_frame_ns_(frame_period_ns_) {}

ClockEvent Clock::next_event() const {
    // On a tie the timer goes first: it has the higher priority on the device's controller.
    return next_timer_ns_ <= next_frame_ns_ ? ClockEvent::Timer : ClockEvent::Frame;
}

uint64_t Clock::next_event_ns() const {
    return std::min(next_timer_ns_, next_frame_ns_);
}

ClockEvent Clock::take_next_event() {
    const ClockEvent event = next_event();
    if (event == ClockEvent::Timer) {
        now_ns_ = next_timer_ns_;
        next_timer_ns_ += timer_period_ns_;
        ++timer_ticks_;
    } else {
        now_ns_ = next_frame_ns_;
        next_frame_ns_ += frame_period_ns_;
    }
    return event;
}

void Clock::advance_to(uint64_t ns) {
    // Stops at the pending event, and ignores an earlier time, so the clock never runs backwards.
    if (ns > now_ns_) now_ns_ = std::min(ns, next_event_ns());
}

}  // namespace platform
