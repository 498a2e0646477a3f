#pragma once
// What the terminal named by the environment can show. The terminal display moves the
// cursor and switches screens with the common ANSI sequences, so it needs a terminal
// that speaks them: TERM must name one (a terminal description installed here, or one
// of the well-known families); TERM=dumb and names nothing knows are refused. NO_COLOR
// (set and not empty) asks for a picture without colour; a locale that is not UTF-8
// (LC_ALL, else LC_CTYPE, else LANG; unset means the C locale) gets plain characters.

#include <functional>
#include <optional>
#include <string>

namespace app {

struct TerminalAbilities {
    bool colour = true;
    bool true_colour = false;  // 24-bit colours (COLORTERM)
    bool utf8 = true;
};

// Looks an environment variable up; null when it is not set.
using Environment = std::function<const char*(const char* name)>;
const char* process_environment(const char* name);

// Why the terminal display cannot draw on this terminal, or nothing when it can.
std::optional<std::string> terminal_refusal(const Environment& env = process_environment);

TerminalAbilities terminal_abilities(const Environment& env = process_environment);

}  // namespace app
