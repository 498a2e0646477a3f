#pragma once
// Text from files and stores shown on the user's terminal. A name may hold any byte; the
// control bytes among them would move the cursor, recolour or retitle the terminal, so
// they are shown as \xNN instead.

#include <string>
#include <string_view>

namespace app {

// Control bytes (below 0x20, 0x7F) escaped; other bytes, UTF-8 included, kept.
std::string printable(std::string_view text);
// For names of the device's own character set: every byte outside printable ASCII is
// escaped, so the 8-bit controls a terminal may obey (0x80..0x9F) cannot pass either.
std::string printable_device_name(std::string_view name);

}  // namespace app
