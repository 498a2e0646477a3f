/*
 * Parses a key script into key events with absolute nanosecond times, one list for each start of
 * the device. The text is cut at its separators and each piece into words, while a running clock,
 * now_ns, gives each event its time: waits and taps move it, press and release do not. A restart
 * or reset closes the current start and sets the clock to zero for the next. The first bad event
 * ends the parse with a fault, and nothing parsed before it is returned.
 */
#include "app/keys/key_script.h"

#include <charconv>
#include <optional>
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

// "250" or "250.000125": milliseconds, with up to six decimals (whole nanoseconds), as a
// recording writes them.
std::optional<uint64_t> wait_ns(std::string_view text) {
    // Without a point this is npos, and substr then takes the whole text.
    const size_t dot = text.find('.');
    const std::string_view whole = text.substr(0, dot);
    uint64_t ms = 0;
    const auto [end, error] = std::from_chars(whole.data(), whole.data() + whole.size(), ms);
    // from_chars stops at the first character it cannot use, so end must reach the end of the
    // text: "25x" fails here. The limit keeps the product below at 10^15 ns or less, well inside
    // 64 bits.
    if (whole.empty() || error != std::errc{} || end != whole.data() + whole.size() ||
        ms > MAX_WAIT_MS)
        return std::nullopt;
    uint64_t ns = ms * NS_PER_MS;
    if (dot != std::string_view::npos) {
        const std::string_view fraction = text.substr(dot + 1);
        if (fraction.empty() || fraction.size() > 6) return std::nullopt;
        // Each digit is worth a tenth of the one before: in "250.000125" the last three add 100,
        // 20 and 5 ns to 250,000,000. Six digits bring scale down to 1, so a seventh would count
        // for nothing and is refused above.
        uint64_t scale = NS_PER_MS;
        for (char c : fraction) {
            if (c < '0' || c > '9') return std::nullopt;
            scale /= 10;
            ns += uint64_t(c - '0') * scale;
        }
    }
    return ns;
}
}  // namespace

Expected<std::vector<platform::KeyEvent>> parse_key_script(std::string_view script) {
    auto timeline = parse_key_timeline(script);
    if (!timeline) return timeline.fault();
    // There is always a front, since the timeline begins with one entry. The keys of later starts
    // are dropped.
    return std::move(timeline->front().keys);
}

Expected<std::vector<KeyStart>> parse_key_timeline(std::string_view script) {
    std::vector<KeyStart> starts(1);
    uint64_t now_ns = 0;
    // A line end separates events as ";" does, so a recorded file reads line by line.
    std::string joined(script);
    // The pieces and words below are views into joined, so it must outlive the loop. A CR LF pair
    // leaves an empty piece, which is skipped.
    for (char& c : joined)
        if (c == '\n' || c == '\r') c = ';';
    for (std::string_view piece : split(joined, ';')) {
        const std::string_view event = trim(piece);
        if (event.empty()) continue;
        const std::vector<std::string_view> parts = words(event);
        // Only the word alone counts: "restart 5" has two parts, is read on as an action with a
        // key, and ends in a fault.
        if (parts.size() == 1 &&
            (to_lower(parts[0]) == "restart" || to_lower(parts[0]) == "reset")) {
            KeyStart& ending = starts.back();
            ending.restarts = true;
            ending.restart_ns = now_ns;
            ending.to_first_program = to_lower(parts[0]) == "reset";
            // A key still held at the restart is let go with the device.
            std::erase_if(ending.keys,
                          [&](const platform::KeyEvent& e) { return e.at_ns > now_ns; });
            // The new entry can move the vector's storage, so ending must not be used after this.
            starts.emplace_back();
            now_ns = 0;
            continue;
        }
        if (parts.size() != 2) return bad_event(event, "expected a word and one argument");
        const std::string verb = to_lower(parts[0]);
        if (verb == "wait") {
            const auto ns = wait_ns(parts[1]);
            if (!ns) return bad_event(event, "the wait is not a number of milliseconds");
            now_ns += *ns;
            continue;
        }
        // The key is read before the action is checked, so when both are wrong the key is the one
        // reported.
        const auto key = parse_device_key(parts[1]);
        // A colon shows that a matrix position was meant, so the fault gives the ranges instead of
        // the key names.
        if (!key && parts[1].find(':') != std::string_view::npos)
            return bad_event(event, "key \"" + std::string(parts[1]) +
                                        "\" is not COLUMN:ROW with a column 0.." +
                                        std::to_string(MATRIX_COLUMNS - 1) + " and a row 0.." +
                                        std::to_string(MATRIX_ROWS - 1));
        if (!key)
            return bad_event(event, "unknown key \"" + std::string(parts[1]) +
                                        "\" (0..9, CONFIRM, DEL, ESC, UP, DOWN, F1, K1..K50 "
                                        "or COLUMN:ROW)");
        std::vector<platform::KeyEvent>& events = starts.back().keys;
        if (verb == "press") {
            events.push_back({now_ns, key->column, key->row, true});
        } else if (verb == "release") {
            events.push_back({now_ns, key->column, key->row, false});
        } else if (verb == "tap") {
            events.push_back({now_ns, key->column, key->row, true});
            events.push_back({now_ns + TAP_HOLD_MS * NS_PER_MS, key->column, key->row, false});
            // A tap at 0 goes down at 0 and up at 100 ms, and the next event falls at 200 ms. The
            // release is stamped ahead of the clock, but the clock then passes it, so the list
            // stays in time order.
            now_ns += (TAP_HOLD_MS + TAP_GAP_MS) * NS_PER_MS;
        } else {
            return bad_event(event, "unknown action \"" + std::string(parts[0]) +
                                        "\" (wait, press, release, tap, restart or reset)");
        }
    }
    return starts;
}

void schedule_keys(platform::Keypad& keypad, const std::vector<platform::KeyEvent>& events) {
    for (const platform::KeyEvent& e : events) keypad.schedule(e);
}

}  // namespace app
