// The user's key texts: a key-map file (keys.conf) applied over the default map, and the
// same bytes as a --keys script whose events then play on a key matrix. Either is
// refused with a message, or every binding and event names a real host key and a key of
// the matrix, and events come in time order.
#include <map>
#include <string_view>
#include <utility>

#include "app/keys/key_map.h"
#include "app/keys/key_script.h"
#include "fuzz/fuzz_targets.h"
#include "platform/clock/clock.h"

namespace fuzz {

namespace {

bool on_matrix(int column, int row) {
    return column >= 0 && column < app::MATRIX_COLUMNS && row >= 0 && row < app::MATRIX_ROWS;
}

void check_key_map(std::string_view text) {
    app::KeyMap map = app::default_key_map();
    const app::Outcome applied = app::apply_key_config(map, text, "keys.conf");
    if (!applied) {
        fuzz_check(applied.fault().message.starts_with("keys.conf:"),
                   "a key-map fault that does not name the file and line");
        return;
    }
    for (const auto& [host_key, binding] : map.bindings()) {
        fuzz_check(app::canonical_host_key(host_key) == host_key,
                   "a binding under a name that is not a host key's");
        fuzz_check(map.lookup(host_key) == binding, "a binding that lookup does not find");
        if (binding.action == app::KeyAction::Device)
            fuzz_check(on_matrix(binding.key.column, binding.key.row),
                       "a binding to a key off the matrix");
    }
}

// Plays the events on a key matrix whose clock has no interrupt before the last event, so
// time moves straight to each event; every key ends as its last event left it.
void check_key_script(std::string_view text) {
    const auto events = app::parse_key_script(text);
    if (!events) {
        fuzz_check(events.fault().message.starts_with("--keys:"),
                   "a --keys fault that does not name the option");
        return;
    }
    std::map<std::pair<int, int>, bool> last_state;
    uint64_t last_ns = 0;
    for (const platform::KeyEvent& e : *events) {
        fuzz_check(e.at_ns >= last_ns, "key events out of time order");
        fuzz_check(on_matrix(e.column, e.row), "a key event off the matrix");
        last_ns = e.at_ns;
        last_state[{e.column, e.row}] = e.down;
    }
    platform::ClockSettings quiet;
    quiet.timer_hz = quiet.frame_hz = 1e-9;  // one event every 31 years
    platform::Clock clock{quiet};
    if (last_ns >= clock.next_event_ns()) return;  // a thousand waits of the longest kind
    platform::Keypad keypad(clock);
    app::schedule_keys(keypad, *events);
    clock.advance_to(last_ns);
    keypad.apply_due_events();
    fuzz_check(keypad.timeline_done(), "key events left over after their time");
    for (const auto& [key, down] : last_state)
        fuzz_check(keypad.is_down(key.first, key.second) == down,
                   "a key left otherwise than its last event");
}

}  // namespace

void fuzz_key_files(FuzzInput input) {
    const std::string_view text(reinterpret_cast<const char*>(input.data()), input.size());
    check_key_map(text);
    check_key_script(text);
}

}  // namespace fuzz
