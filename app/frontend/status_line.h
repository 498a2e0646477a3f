#pragma once
// The device's budget as the author watches it: device memory in use, its high-water
// mark and the limit; free room in the store; the device's CPU load (the share of
// virtual time the program ran rather than halted); grey pictures a second; the speed
// against real time; paused or fast. One set of figures and one wording for the window's
// bar, the terminal's footer and the summary of --stats.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace app {

struct StatusFigures {
    bool memory_seen = false;  // a script ran, so the memory figures mean something
    size_t memory_now = 0;
    size_t memory_peak = 0;
    unsigned memory_limit_kb = 0;
    uint32_t store_free = 0;  // bytes
    double cpu_share = 0;     // 0..1 of the virtual time
    double grey_per_second = 0;
    double speed = 0;  // virtual seconds per real second
    bool paused = false;
    bool fast_forward = false;
};

// The figures as short fields, in a fixed order: "mem 12.3K", "max 14.0K/43K",
// "store 20.0K", "cpu 35%", "grey 30/s", "x1.00", then "paused" or "fast" when so.
std::vector<std::string> status_fields(const StatusFigures& figures);

// The fields packed into at most `lines' lines of at most `width' characters, two
// spaces between fields; what does not fit the last line is cut off at its end.
std::vector<std::string> status_lines(const StatusFigures& figures, size_t width, size_t lines);

// The summary of --stats for a whole run: `device_seconds' of virtual time in
// `real_seconds'. One line of heading and one per figure.
std::string stats_summary(const StatusFigures& figures, double device_seconds, double real_seconds);

}  // namespace app
