#pragma once
// Keeps virtual time in step with real time for the interactive displays: when the
// machine's clock runs ahead of the wall clock, the front end waits the difference.
// When the machine falls behind (a long computation of the script), the pacer does not
// rush to catch up afterwards; it takes the present as the new common origin.

#include <chrono>
#include <cstdint>

namespace app {

using RealClock = std::chrono::steady_clock;

class RealTimePacer {
  public:
    // Falling further behind than this starts a new origin.
    static constexpr std::chrono::milliseconds MAX_LAG{250};

    // The real moment at which virtual time virtual_ns is due.
    RealClock::time_point due(uint64_t virtual_ns);
    // Starts a new origin: virtual_ns is due now (after a pause or fast-forward).
    void restart(uint64_t virtual_ns, RealClock::time_point now = RealClock::now());

  private:
    bool started_ = false;
    RealClock::time_point origin_real_{};
    uint64_t origin_virtual_ns_ = 0;
};

}  // namespace app
