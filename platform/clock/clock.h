#pragma once
// Virtual time. Nothing in the platform sleeps: time moves only when a program halts
// (to the next interrupt) or when running code reports work done (safe points, busy
// loops). The two periodic sources are the system timer and the LCD frame interrupt.

#include <cstdint>

namespace platform {

struct ClockSettings {
    // The system timer: the usual PC rate of the device's DOS.
    double timer_hz = 18.2065;
    // The LCD controller's frame interrupt, raised only while a handler is installed.
    double frame_hz = 64.0;
};

enum class ClockEvent { Timer, Frame };

class Clock {
  public:
    explicit Clock(const ClockSettings& settings);

    uint64_t now_ns() const { return now_ns_; }
    uint64_t timer_period_ns() const { return timer_period_ns_; }
    uint64_t frame_period_ns() const { return frame_period_ns_; }

    // The earliest event not yet taken, and its time.
    ClockEvent next_event() const;
    uint64_t next_event_ns() const;
    // Moves time to the next event and schedules its successor.
    ClockEvent take_next_event();
    // Moves time forward without passing an event (callers take events first).
    void advance_to(uint64_t ns);

    uint64_t timer_ticks() const { return timer_ticks_; }

  private:
    uint64_t now_ns_ = 0;
    uint64_t timer_period_ns_;
    uint64_t frame_period_ns_;
    uint64_t next_timer_ns_;
    uint64_t next_frame_ns_;
    uint64_t timer_ticks_ = 0;
};

}  // namespace platform
