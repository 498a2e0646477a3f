#pragma once
// Scripted keys for --keys: events separated by ";", in virtual time from the start of
// the run.
//   wait MS       move the time of the next event on by MS milliseconds (up to six
//                 decimals: a recording keeps whole nanoseconds)
//   press KEY     the key goes down
//   release KEY   the key comes up
//   tap KEY       press, 100 ms, release, 100 ms
//   restart       the running script starts again from its start (F5), on the same
//                 store; the events after it are timed from that new start
//   reset         the device starts again from its first program (F8), the same way
// KEY is any device key name (see device_keys.h). Words are case-insensitive; blanks
// around events and empty events (a trailing ";") are allowed; a line end separates
// events as ";" does.

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/cli/fault.h"
#include "platform/keypad/keypad.h"

namespace app {

constexpr uint64_t TAP_HOLD_MS = 100;
constexpr uint64_t TAP_GAP_MS = 100;

// The keys of one start of the device, in time order, ready for the key matrix's
// timeline; and, unless it is the last start, the moment of its own time at which the
// device starts again.
struct KeyStart {
    std::vector<platform::KeyEvent> keys;
    bool restarts = false;
    uint64_t restart_ns = 0;
    bool to_first_program = false;  // reset (F8) rather than restart (F5)
};

// Every start of the script, the first first (at least one). A bad event gives a usage
// fault that quotes it and says what is wrong.
Expected<std::vector<KeyStart>> parse_key_timeline(std::string_view script);
// The keys of the first start alone.
Expected<std::vector<platform::KeyEvent>> parse_key_script(std::string_view script);

void schedule_keys(platform::Keypad& keypad, const std::vector<platform::KeyEvent>& events);

}  // namespace app
