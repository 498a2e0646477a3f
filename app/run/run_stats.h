#pragma once
// The figures of a run that tell how a script fits the device, for --stats: the device
// memory the Lua state held (at the end and at most, sampled at the interpreter's safe
// points, against the limit), the free room in the store, the share of virtual time the
// device ran rather than halted, the grey pictures shown a second, and how fast virtual
// time went against real time.

#include <cstddef>
#include <cstdint>
#include <string>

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

    // The summary, with the machine as the run left it and the real time it took.
    std::string summary(platform::Machine& machine, double real_seconds) const;
};

}  // namespace app
