#include "app/keys/key_script.h"

#include <charconv>
#include <string>

#include "app/keys/device_keys.h"
#include "app/keys/text_util.h"

namespace app {

namespace {
constexpr uint64_t NS_PER_MS = 1'000'000;
// Longer than any run anyone waits for, and far from overflowing nanoseconds.
constexpr uint64_t MAX_WAIT_MS = 1'000'000'000;

Fault bad_event(std::string_view event, const std::string& why) {
    return usage_fault("--keys: bad event \"" + std::string(event) + "\": " + why);
}
}  // namespace

Expected<std::vector<platform::KeyEvent>> parse_key_script(std::string_view script) {
    std::vector<platform::KeyEvent> events;
    uint64_t now_ms = 0;
    for (std::string_view piece : split(script, ';')) {
        const std::string_view event = trim(piece);
        if (event.empty()) continue;
        const std::vector<std::string_view> parts = words(event);
        if (parts.size() != 2) return bad_event(event, "expected a word and one argument");
        const std::string verb = to_lower(parts[0]);
        if (verb == "wait") {
            uint64_t ms = 0;
            const std::string_view n = parts[1];
            const auto [end, error] = std::from_chars(n.data(), n.data() + n.size(), ms);
            if (error != std::errc{} || end != n.data() + n.size() || ms > MAX_WAIT_MS)
                return bad_event(event, "the wait is not a number of milliseconds");
            now_ms += ms;
            continue;
        }
        const auto key = parse_device_key(parts[1]);
        if (!key && parts[1].find(':') != std::string_view::npos)
            return bad_event(event, "key \"" + std::string(parts[1]) +
                                        "\" is not COLUMN:ROW with a column 0.." +
                                        std::to_string(MATRIX_COLUMNS - 1) + " and a row 0.." +
                                        std::to_string(MATRIX_ROWS - 1));
        if (!key)
            return bad_event(event, "unknown key \"" + std::string(parts[1]) +
                                        "\" (0..9, CONFIRM, DEL, ESC, UP, DOWN, F1, K1..K50 "
                                        "or COLUMN:ROW)");
        const auto at = [](uint64_t ms) { return ms * NS_PER_MS; };
        if (verb == "press") {
            events.push_back({at(now_ms), key->column, key->row, true});
        } else if (verb == "release") {
            events.push_back({at(now_ms), key->column, key->row, false});
        } else if (verb == "tap") {
            events.push_back({at(now_ms), key->column, key->row, true});
            events.push_back({at(now_ms + TAP_HOLD_MS), key->column, key->row, false});
            now_ms += TAP_HOLD_MS + TAP_GAP_MS;
        } else {
            return bad_event(event, "unknown action \"" + std::string(parts[0]) +
                                        "\" (wait, press, release or tap)");
        }
    }
    return events;
}

void schedule_keys(platform::Keypad& keypad, const std::vector<platform::KeyEvent>& events) {
    for (const platform::KeyEvent& e : events) keypad.schedule(e);
}

}  // namespace app
