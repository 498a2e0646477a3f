/*
 * Turns a raw value into display text, with the type tag choosing the form. value_text sends
 * strings through quoted, numbers through the core's own converter, and objects through
 * with_address. No Lua state is passed in and nothing is kept between calls.
 */
#include "interpreter/debug/value_text.h"

#include <cstdio>

#include "interpreter/core/ldevnum.h"
#include "lua.h"

namespace interpreter::debug {

std::string type_name(int type) {
    switch (type) {
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return "boolean";
        case LUA_TNUMBER:
            return "number";
        case LUA_TSTRING:
            return "string";
        case LUA_TTABLE:
            return "table";
        case LUA_TFUNCTION:
            return "function";
        case LUA_TUSERDATA:
            return "userdata";
        case LUA_TLIGHTUSERDATA:
            return "userdata";
        case LUA_TTHREAD:
            return "thread";
        default:
            return "?";
    }
}

std::string number_text(float x, unsigned precision) {
    char text[LDEV_NUMBER_TEXT_SIZE];
    ldev_number_to_text(text, precision, x);
    return text;
}

// The limit counts input bytes before escaping, so the result can be longer than it: 64 newlines
// give 128 characters between the quotes. Exactly 64 bytes are shown whole; 65 lose the last one
// and gain the dots.
std::string quoted(std::string_view bytes) {
    const bool cut = bytes.size() > SHOWN_STRING_BYTES;
    if (cut) bytes = bytes.substr(0, SHOWN_STRING_BYTES);
    std::string out = "\"";
    for (const char c : bytes) {
        // Plain char may be signed, which would make byte 200 negative and print it wrongly; as
        // unsigned it becomes \200.
        const auto u = static_cast<unsigned char>(c);
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            default:
                // The code is decimal and unpadded: byte 0 gives \0. The longest, \255, fits the
                // buffer with its terminator.
                if (u < 32 || u >= 127) {
                    char code[8];
                    std::snprintf(code, sizeof code, "\\%u", unsigned(u));
                    out += code;
                } else {
                    out += c;
                }
        }
    }
    out += '"';
    if (cut) out += "...";
    return out;
}

namespace {
// Four hex digits hold any 16-bit address, so 0x1A2 under "table" gives "table: 01A2".
std::string with_address(const char* what, uint16_t address) {
    char text[24];
    std::snprintf(text, sizeof text, "%s: %04X", what, unsigned(address));
    return text;
}
}  // namespace

std::string value_text(const LdevDebugValue& v, unsigned precision) {
    switch (v.type) {
        case LUA_TNIL:
            return "nil";
        case LUA_TBOOLEAN:
            return v.boolean ? "true" : "false";
        case LUA_TNUMBER:
            return number_text(v.number, precision);
        case LUA_TSTRING:
            // The explicit length keeps zero bytes inside the string from ending it early.
            return quoted(std::string_view(v.bytes, v.length));
        case LUA_TTABLE:
            return with_address("table", v.address);
        case LUA_TFUNCTION:
            return with_address(v.native ? "builtin" : "function", v.address);
        case LUA_TTHREAD:
            return with_address("thread", v.address);
        // Both userdata tags land here, and so does an unknown tag, for which type_name answers
        // "?".
        default:
            return with_address("userdata", v.address);
    }
}

}  // namespace interpreter::debug
