#pragma once
// Host keys from the bytes a terminal sends in raw mode: printable characters, control
// characters (Enter, Backspace, Tab, Esc) and the escape sequences of cursor and
// function keys as xterm-like terminals and the Linux console send them. A lone Esc
// byte at the end of what was read is the Esc key; modifiers are ignored.

#include <string>
#include <string_view>
#include <vector>

namespace app {

std::vector<std::string> parse_terminal_keys(std::string_view bytes);

}  // namespace app
