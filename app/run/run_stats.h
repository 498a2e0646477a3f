#pragma once
// The figures of a run that tell how a script fits the device: the device memory the
// Lua state held (now and at most, sampled at the interpreter's safe points, against the
// limit) and the grey pictures shown, as the script reports them; with the machine's
// own clock, halts and store they make the status line (status_line.h), live in the
// window and the terminal, and the summary of --stats at the end.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "app/frontend/status_line.h"
#include "platform/machine/machine.h"

namespace app {

struct RunStats {
    size_t memory_now = 0;
    size_t memory_peak = 0;
    unsigned memory_limit_kb = 0;
    bool memory_seen = false;  // a script ran under the watch
    uint64_t pictures = 0;

    void memory_in_use(size_t bytes, unsigned limit_kb) {
        memory_now = bytes;
        if (bytes > memory_peak) memory_peak = bytes;
        memory_limit_kb = limit_kb;
        memory_seen = true;
    }
    // A new start of the device (F5, --watch): its figures start afresh.
    void restart() { *this = RunStats{}; }

    // The summary, with the machine as the run left it and the real time it took.
    std::string summary(platform::Machine& machine, double real_seconds) const;
};

// The bytes between the store's used end and its limit.
uint32_t store_free_bytes(platform::Machine& machine);

// The status line's figures while the device runs, taken again a few times a second
// of real time: load, pictures and speed over about the last second (a halt in mono
// mode moves virtual time on by 55 ms, too coarse for a quarter of a second), memory
// and store as they are. `stats' may be null (no script can report): memory unknown.
class LiveFigures {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds PERIOD{250};
    static constexpr size_t SPAN = 4;  // refreshes the load and speed are measured over

    explicit LiveFigures(const RunStats* stats) : stats_(stats) {}
    // True when the figures were taken again.
    bool refresh(platform::Machine& machine, Clock::time_point now);
    const StatusFigures& figures() const { return figures_; }

  private:
    struct Moment {
        Clock::time_point real;
        uint64_t virtual_ns = 0;
        uint64_t halted_ns = 0;
        uint64_t pictures = 0;
    };

    const RunStats* stats_;
    std::deque<Moment> moments_;  // the last SPAN + 1 refreshes, oldest first
    StatusFigures figures_;
};

}  // namespace app
