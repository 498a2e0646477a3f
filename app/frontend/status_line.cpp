/*
 * Words one set of measured figures as text, both as short fields for a bar or footer and as a
 * longer report on a whole run. status_lines takes the fields from status_fields and packs them in
 * order into lines of limited width, while stats_summary words the same figures itself, in longer
 * form. Nothing is kept between calls, so equal figures give equal text, which lets a caller
 * compare strings to see whether anything changed.
 */
#include "app/frontend/status_line.h"

#include <cstdio>

namespace app {

namespace {

// The format must take exactly one double. snprintf cuts at 47 characters and the end mark, so a
// huge value loses its tail instead of overrunning text.
std::string printed(const char* format, double value) {
    char text[48];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// "12.3K": a tenth of a KiB is about what one table slot more or less changes.
std::string short_kib(size_t bytes) {
    return printed("%.1fK", double(bytes) / 1024.0);
}

std::string kib(size_t bytes) {
    return printed("%.1f KiB", double(bytes) / 1024.0);
}

}  // namespace

std::vector<std::string> status_fields(const StatusFigures& f) {
    std::vector<std::string> fields;
    if (f.memory_seen) {
        fields.push_back("mem " + short_kib(f.memory_now));
        fields.push_back("max " + short_kib(f.memory_peak) + "/" +
                         std::to_string(f.memory_limit_kb) + "K");
    } else {
        fields.push_back("mem -");
    }
    fields.push_back("store " + short_kib(f.store_free));
    fields.push_back(printed("cpu %.0f%%", 100.0 * f.cpu_share));
    fields.push_back(printed("grey %.0f/s", f.grey_per_second));
    // Two decimals below 10 and none from there on: 1.5 gives x1.50, 12.3 gives x12.
    fields.push_back(printed(f.speed >= 10 ? "x%.0f" : "x%.2f", f.speed));
    if (f.paused) fields.push_back("paused");
    if (f.fast_forward) fields.push_back("fast");
    return fields;
}

std::vector<std::string> status_lines(const StatusFigures& figures, size_t width, size_t lines) {
    std::vector<std::string> out;
    if (lines == 0 || width == 0) return out;
    out.emplace_back();
    for (const std::string& field : status_fields(figures)) {
        std::string& line = out.back();
        // The 2 is the gap, which the first field of a line does without. With width 20, "mem
        // 12.3K" (9) and "max 14.0K/43K" (13) need 24, so the second starts a new line if one is
        // left.
        const size_t needed = line.empty() ? field.size() : line.size() + 2 + field.size();
        // An empty line takes its field even when that is too long, and the last line takes
        // everything still to come; the cut after the loop brings both back to width.
        if (line.empty() || needed <= width || out.size() == lines) {
            line += (line.empty() ? "" : "  ") + field;
        } else {
            out.push_back(field);
        }
    }
    for (std::string& line : out)
        if (line.size() > width) line.resize(width);
    return out;
}

std::string stats_summary(const StatusFigures& f, double device_seconds, double real_seconds) {
    char line[200];
    std::string out;
    std::snprintf(line, sizeof line,
                  "nimbaro: stats: %.2f s of device time in %.3f s, %.1f x real time\n",
                  device_seconds, real_seconds, f.speed);
    out += line;
    if (f.memory_seen) {
        out += "  memory  " + kib(f.memory_now) + " in use at the end, " + kib(f.memory_peak) +
               " at most, of " + std::to_string(f.memory_limit_kb) + " KiB\n";
    } else {
        out += "  memory  no script ran\n";
    }
    out += "  store   " + std::to_string(f.store_free) + " bytes free\n";
    std::snprintf(line, sizeof line, "  cpu     %.1f %% busy, the rest halted\n",
                  100.0 * f.cpu_share);
    out += line;
    std::snprintf(line, sizeof line, "  grey    %.1f pictures a second\n", f.grey_per_second);
    out += line;
    return out;
}

}  // namespace app
