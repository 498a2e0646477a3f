/*
 * Turns bytes into padded base64 text, taking whole groups of three first and then one last group
 * for the one or two bytes left over.
 */
#include "app/dap/base64.h"

namespace app::dap {

std::string base64_encode(std::span<const uint8_t> bytes) {
    static constexpr char DIGITS[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t v = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        for (int shift = 18; shift >= 0; shift -= 6) out += DIGITS[(v >> shift) & 63];
    }
    if (const size_t rest = bytes.size() - i; rest > 0) {
        // The missing bytes count as zero bits: a lone 0x4D gives digits 19 and 16, so "TQ==".
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (rest == 2) v |= uint32_t(bytes[i + 1]) << 8;
        out += DIGITS[(v >> 18) & 63];
        out += DIGITS[(v >> 12) & 63];
        out += rest == 2 ? DIGITS[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace app::dap
