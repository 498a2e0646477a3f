#pragma once
// The device's keys by the names users give them: on the command line (--keys), in the
// key map and in its config file. A key is a position of the key matrix; the positions
// and the numbered key table are the device library's own.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "devlib/key_table.h"
#include "devlib/keys.h"
#include "platform/layout/keys.h"

namespace app {

using MatrixKey = devlib::KeyPosition;

// Keys whose role the programs show, under the names users type.
struct NamedKey {
    std::string_view name;
    MatrixKey key;
};

// clang-format off
constexpr std::array<NamedKey, 16> NAMED_KEYS{{
    {"0", devlib::KEY_DIGITS[0]}, {"1", devlib::KEY_DIGITS[1]}, {"2", devlib::KEY_DIGITS[2]},
    {"3", devlib::KEY_DIGITS[3]}, {"4", devlib::KEY_DIGITS[4]}, {"5", devlib::KEY_DIGITS[5]},
    {"6", devlib::KEY_DIGITS[6]}, {"7", devlib::KEY_DIGITS[7]}, {"8", devlib::KEY_DIGITS[8]},
    {"9", devlib::KEY_DIGITS[9]},
    {"CONFIRM", devlib::KEY_CONFIRM},
    {"DEL", devlib::KEY_DELETE},
    {"ESC", devlib::KEY_ESC},
    {"UP", devlib::KEY_LIST_UP},
    {"DOWN", devlib::KEY_LIST_DOWN},
    {"F1", devlib::KEY_F1},
}};
// clang-format on

constexpr int NUMBERED_KEY_COUNT = devlib::NUMBERED_KEY_COUNT;

// The matrix the port reaches: columns 0..15, rows 0..7.
constexpr int MATRIX_COLUMNS = platform::KEY_COLUMNS;
constexpr int MATRIX_ROWS = platform::KEY_ROWS;

// Key k, 1..50, of the interpreter's numbered key table.
constexpr MatrixKey numbered_key(int k) {
    return devlib::key_position(int16_t(k));
}

// A device key by name: 0..9, CONFIRM, DEL, ESC, UP, DOWN, F1 (any letter case),
// K1..K50, or C:R (column 0..15, row 0..7). Empty when the text names no key.
std::optional<MatrixKey> parse_device_key(std::string_view text);

}  // namespace app
