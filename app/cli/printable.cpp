/*
 * Copies text byte by byte and writes each byte that the caller's test picks as \xNN; the two
 * public functions differ only in that test.
 */
#include "app/cli/printable.h"

namespace app {

namespace {
template <class Escape>
std::string escaped(std::string_view text, Escape escape) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        // A signed char would turn 0x80 and above negative and spoil the shift and the index
        // below.
        const auto byte = static_cast<unsigned char>(c);
        if (escape(byte)) {
            out += "\\x";
            out += HEX[byte >> 4];
            out += HEX[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}
}  // namespace

std::string printable(std::string_view text) {
    return escaped(text, [](unsigned char b) { return b < 0x20 || b == 0x7F; });
}

std::string printable_device_name(std::string_view name) {
    return escaped(name, [](unsigned char b) { return b < 0x20 || b >= 0x7F; });
}

}  // namespace app
