/*
 * Keeps key changes and restarts in the order they are reported and turns them into script text
 * only when text() is called. Events hold absolute times within their own start; text() writes the
 * gaps between them and counts from zero again after each restart, so times must be given in the
 * clock of the start then running.
 */
#include "app/keys/key_recording.h"

#include <algorithm>
#include <cstdio>

namespace app {

namespace {

// The key's name as --keys reads it: a role or digit name when it has one, else C:R.
std::string key_name(MatrixKey key) {
    // The first match wins, so a key listed twice is written under its earlier name.
    for (const NamedKey& named : NAMED_KEYS)
        if (named.key.column == key.column && named.key.row == key.row)
            return std::string(named.name);
    return std::to_string(key.column) + ":" + std::to_string(key.row);
}

std::string milliseconds(uint64_t ns) {
    char text[32];
    if (ns % 1'000'000 == 0) {
        std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(ns / 1'000'000));
    } else {
        std::snprintf(text, sizeof text, "%llu.%06llu",
                      static_cast<unsigned long long>(ns / 1'000'000),
                      static_cast<unsigned long long>(ns % 1'000'000));
    }
    std::string out = text;
    // 1,500,000 ns gives "1.500000" and then "1.5"; a whole "100" has no point and keeps its
    // zeros. A fraction written above is not zero, so the point is never left last.
    if (out.find('.') != std::string::npos) out.erase(out.find_last_not_of('0') + 1);
    return out;
}

}  // namespace

void KeyRecording::note(uint64_t virtual_ns, MatrixKey key, bool down) {
    events_.push_back({virtual_ns, key, down});
}

void KeyRecording::restarted(uint64_t virtual_ns, bool to_first_program) {
    events_.push_back(
        {virtual_ns, MatrixKey{}, false, to_first_program ? Event::Reset : Event::Restart});
}

std::string KeyRecording::text() const {
    std::string out;
    uint64_t now = 0;
    for (const Event& e : events_) {
        // Times are unsigned: the test also keeps an event earlier than now from wrapping into a
        // huge wait. Equal times need no line.
        if (e.ns > now) out += "wait " + milliseconds(e.ns - now) + "\n";
        now = std::max(now, e.ns);
        if (e.kind == Event::Key) {
            out += std::string(e.down ? "press " : "release ") + key_name(e.key) + "\n";
        } else {
            out += e.kind == Event::Reset ? "reset\n" : "restart\n";
            now = 0;  // the new start's time
        }
    }
    return out;
}

}  // namespace app
