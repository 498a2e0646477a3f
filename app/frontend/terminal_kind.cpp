/*
 * Decides from the environment whether the terminal can be driven at all, and how richly.
 * terminal_refusal accepts a TERM from a built-in list of families or one with a description
 * installed on the system, and otherwise words the reason for the user. terminal_abilities then
 * reads colour and character set from other variables, without looking at TERM. All variables are
 * read through the function passed in, so a caller can supply an environment of its own.
 */
#include "app/frontend/terminal_kind.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace app {

namespace {

// Families of terminals that understand the sequences the display sends, for systems
// without an installed description of theirs; a name matches its family alone or with
// a "-" suffix (xterm-256color).
constexpr std::array<std::string_view, 26> KNOWN_FAMILIES{
    "xterm",   "screen", "tmux",   "rxvt",      "urxvt",  "vt100",   "vt102",
    "vt220",   "linux",  "ansi",   "alacritty", "kitty",  "foot",    "st",
    "konsole", "gnome",  "putty",  "wezterm",   "iterm2", "contour", "ms-terminal",
    "cygwin",  "eterm",  "mlterm", "vte",       "ghostty"};

// Unset and empty come out the same, so an empty NO_COLOR does not turn colour off.
std::string_view value(const Environment& env, const char* name) {
    const char* v = env(name);
    return v ? std::string_view(v) : std::string_view();
}

// The "-" keeps longer names apart: xterm-256color belongs to xterm, xtermite does not. The size
// is compared first, so that term[f.size()] exists.
bool in_known_family(std::string_view term) {
    return std::any_of(KNOWN_FAMILIES.begin(), KNOWN_FAMILIES.end(), [&](std::string_view f) {
        return term == f ||
               (term.size() > f.size() && term.substr(0, f.size()) == f && term[f.size()] == '-');
    });
}

// The folders terminal descriptions are looked up in, in the usual order.
std::vector<std::string> description_folders(const Environment& env) {
    std::vector<std::string> folders;
    if (const auto own = value(env, "TERMINFO"); !own.empty()) folders.emplace_back(own);
    if (const auto home = value(env, "HOME"); !home.empty())
        folders.push_back(std::string(home) + "/.terminfo");
    std::string_view dirs = value(env, "TERMINFO_DIRS");
    // Takes one piece up to each colon and skips empty ones, so "/a::/b" adds /a and /b. Without a
    // colon substr takes all the rest and the loop ends.
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        if (const auto dir = dirs.substr(0, colon); !dir.empty()) folders.emplace_back(dir);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
    }
    for (const char* system :
         {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"})
        folders.emplace_back(system);
    return folders;
}

// The term must not be empty, as its first character is read; terminal_refusal has ruled that out
// before. A file that can be read is enough, its contents are not looked at.
bool description_installed(std::string_view term, const Environment& env) {
    // Descriptions are filed under their first letter, or its code in hexadecimal.
    char hex[3];
    // For xterm this gives 78, the code of x. Going through uint8_t keeps a byte above 0x7F at two
    // digits, where a negative char would widen to eight and be cut to fit.
    std::snprintf(hex, sizeof hex, "%02x", unsigned(uint8_t(term[0])));
    for (const std::string& folder : description_folders(env))
        for (const std::string& sub : {std::string(1, term[0]), std::string(hex)})
            if (::access((folder + "/" + sub + "/" + std::string(term)).c_str(), R_OK) == 0)
                return true;
    return false;
}

// Case is ignored, so en_US.UTF-8 and C.utf8 both count. The cast matters because tolower is
// undefined for negative values other than EOF.
bool names_utf8(std::string_view locale) {
    std::string lower;
    for (char c : locale) lower += char(std::tolower(uint8_t(c)));
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

}  // namespace

// Null when the variable is not set, which value() turns into an empty view.
const char* process_environment(const char* name) {
    return std::getenv(name);
}

// No value means the terminal is accepted. "dumb" is turned down before the lookup, since an
// installed description of it would otherwise let it pass. The family list is tried first, so a
// known name needs no access to the file system.
std::optional<std::string> terminal_refusal(const Environment& env) {
    const std::string_view term = value(env, "TERM");
    if (term.empty())
        return std::string("the terminal display needs TERM to name the terminal; it is not set");
    if (term == "dumb")
        return std::string(
            "the terminal display needs a terminal that can move its cursor; TERM=dumb cannot");
    // A name with a "/" would leave the description folders.
    if (term.find('/') == std::string_view::npos &&
        (in_known_family(term) || description_installed(term, env)))
        return std::nullopt;
    return "the terminal display does not know the terminal TERM=" + std::string(term) +
           " (no description of it is installed)";
}

TerminalAbilities terminal_abilities(const Environment& env) {
    TerminalAbilities a;
    a.colour = value(env, "NO_COLOR").empty();
    const std::string_view colourterm = value(env, "COLORTERM");
    // NO_COLOR wins over COLORTERM: true colour is never reported without colour.
    a.true_colour = a.colour && (colourterm == "truecolor" || colourterm == "24bit");
    // The first of the three that is not empty decides alone, even if it names no UTF-8: LC_ALL=C
    // with LANG=en_US.UTF-8 gives plain characters.
    std::string_view locale = value(env, "LC_ALL");
    if (locale.empty()) locale = value(env, "LC_CTYPE");
    if (locale.empty()) locale = value(env, "LANG");
    a.utf8 = names_utf8(locale);
    return a;
}

}  // namespace app
