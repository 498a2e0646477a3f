/*
 * Maps virtual time to a real moment by adding the virtual time since a common origin to that
 * origin's real time.
 */
#include "app/frontend/real_time_pacer.h"

namespace app {

void RealTimePacer::restart(uint64_t virtual_ns, RealClock::time_point now) {
    started_ = true;
    origin_real_ = now;
    origin_virtual_ns_ = virtual_ns;
}

RealClock::time_point RealTimePacer::due(uint64_t virtual_ns) {
    const RealClock::time_point now = RealClock::now();
    if (!started_ || virtual_ns < origin_virtual_ns_) restart(virtual_ns, now);
    RealClock::time_point at =
        origin_real_ + std::chrono::nanoseconds(virtual_ns - origin_virtual_ns_);
    // Being 300 ms late makes now the new origin; being 200 ms late keeps the old one.
    if (now - at > MAX_LAG) {
        restart(virtual_ns, now);
        at = now;
    }
    return at;
}

}  // namespace app
