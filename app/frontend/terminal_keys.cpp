/*
 * Splits the bytes of one read into key names, in the order typed. Printable ASCII becomes a name
 * of one character, control bytes go through control_key, and escape sequences are decoded by
 * their final byte, with TILDE_KEYS or letter_key giving the name. Sequences it does not know are
 * consumed without a key. No state is kept between calls.
 */
#include "app/frontend/terminal_keys.h"

#include <array>
#include <cctype>

namespace app {

namespace {

// Several codes may share a name, as 1 and 7 both do for Home, since terminals differ in what they
// send.
struct TildeKey {
    int code;
    std::string_view name;
};

// ESC [ code ~
constexpr std::array<TildeKey, 20> TILDE_KEYS{{
    {1, "Home"},     {2, "Insert"}, {3, "Delete"}, {4, "End"},  {5, "PageUp"},
    {6, "PageDown"}, {7, "Home"},   {8, "End"},    {11, "F1"},  {12, "F2"},
    {13, "F3"},      {14, "F4"},    {15, "F5"},    {17, "F6"},  {18, "F7"},
    {19, "F8"},      {20, "F9"},    {21, "F10"},   {23, "F11"}, {24, "F12"},
}};

// The final letter of ESC [ ... X or ESC O X.
std::string_view letter_key(char c) {
    switch (c) {
        case 'A':
            return "Up";
        case 'B':
            return "Down";
        case 'C':
            return "Right";
        case 'D':
            return "Left";
        case 'H':
            return "Home";
        case 'F':
            return "End";
        case 'P':
            return "F1";
        case 'Q':
            return "F2";
        case 'R':
            return "F3";
        case 'S':
            return "F4";
        default:
            return {};
    }
}

// Gets the bytes that are not visible ASCII. Those from 0x80 up have no name, so a character of
// several UTF-8 bytes yields no key.
std::string_view control_key(unsigned char c) {
    switch (c) {
        case '\r':
        case '\n':
            return "Enter";
        case 0x7F:
        case 0x08:
            return "Backspace";
        case '\t':
            return "Tab";
        case ' ':
            return "Space";
        default:
            return {};
    }
}

}  // namespace

std::vector<std::string> parse_terminal_keys(std::string_view bytes) {
    std::vector<std::string> keys;
    size_t i = 0;
    // An empty name means an unknown key, which is dropped here so that the lookups need no check
    // of their own.
    const auto emit = [&](std::string_view name) {
        if (!name.empty()) keys.emplace_back(name);
    };
    while (i < bytes.size()) {
        const unsigned char c = static_cast<unsigned char>(bytes[i]);
        if (c != 0x1B) {
            ++i;
            if (c > ' ' && c < 0x7F)
                keys.emplace_back(1, char(c));
            else
                emit(control_key(c));
            continue;
        }
        // ESC: a sequence when "[" or "O" follows, else the Esc key itself.
        if (i + 1 >= bytes.size() || (bytes[i + 1] != '[' && bytes[i + 1] != 'O')) {
            // The ESC byte alone is consumed and the next one is read as a key of its own: ESC x
            // gives Escape, then x.
            emit("Escape");
            ++i;
            continue;
        }
        const bool ss3 = bytes[i + 1] == 'O';
        size_t j = i + 2;
        if (!ss3 && j < bytes.size() && bytes[j] == '[') {
            // Linux console F1..F5: ESC [ [ A..E
            if (j + 1 < bytes.size() && bytes[j + 1] >= 'A' && bytes[j + 1] <= 'E') {
                static constexpr std::array<std::string_view, 5> f{"F1", "F2", "F3", "F4", "F5"};
                emit(f[size_t(bytes[j + 1] - 'A')]);
                i = j + 2;
            } else {
                // With no letter A to E after it, ESC [ [ is skipped and reading goes on at the
                // byte that follows.
                i = j + 1;
            }
            continue;
        }
        // Parameters: the key code, then ";" and modifiers, up to the final byte.
        int first = -1;
        bool in_first = true;
        while (j < bytes.size() &&
               (std::isdigit(static_cast<unsigned char>(bytes[j])) || bytes[j] == ';')) {
            // Digits after the first ";" are modifiers and are passed over: in ESC [ 1 5 ; 2 ~
            // first becomes 1, then 15, the 2 is ignored and the key is F5. No more digits are
            // taken once first reaches 1000, so it stays below 10000 and cannot overflow.
            if (bytes[j] == ';')
                in_first = false;
            else if (in_first && first < 1000)
                first = (first < 0 ? 0 : first * 10) + (bytes[j] - '0');
            ++j;
        }
        if (j >= bytes.size()) break;  // a cut sequence: nothing to act on
        const char final = bytes[j];
        i = j + 1;
        // Without any digits first is still -1, which matches no entry, so no key results.
        if (final == '~') {
            for (const TildeKey& t : TILDE_KEYS)
                if (t.code == first) emit(t.name);
        } else {
            emit(letter_key(final));
        }
    }
    return keys;
}

}  // namespace app
