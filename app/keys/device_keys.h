#pragma once
// The device's keys by the names users give them: on the command line (--keys), in the
// key map and in its config file. A key is a position of the key matrix.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace app {

struct MatrixKey {
    uint8_t column;
    uint8_t row;
    constexpr bool operator==(const MatrixKey&) const = default;
};

// Keys whose role the programs show, under the names users type.
struct NamedKey {
    std::string_view name;
    MatrixKey key;
};

// clang-format off
constexpr std::array<NamedKey, 16> NAMED_KEYS{{
    {"0", {1, 1}}, {"1", {2, 1}}, {"2", {2, 2}}, {"3", {2, 3}},
    {"4", {3, 1}}, {"5", {3, 2}}, {"6", {3, 3}},
    {"7", {4, 1}}, {"8", {4, 2}}, {"9", {4, 3}},
    {"CONFIRM", {1, 5}},   // ends number input
    {"DEL", {4, 4}},       // removes the last digit of number input
    {"ESC", {7, 4}},       // the launcher quits; number input gives -1
    {"UP", {9, 2}},        // launcher: list up
    {"DOWN", {9, 3}},      // launcher: list down
    {"F1", {10, 1}},       // launcher: go on after the placement warning
}};

// The interpreter's numbered key table, keys 1..50: the columns of all keys, then their
// rows, as the interpreter keeps them.
constexpr int NUMBERED_KEY_COUNT = 50;
constexpr std::array<uint8_t, NUMBERED_KEY_COUNT> NUMBERED_KEY_COLUMNS{
    1, 1, 1, 1, 1,           //  1..5
    2, 2, 2, 2, 2,           //  6..10
    3, 3, 3, 3, 3,           // 11..15
    4, 4, 4, 4,              // 16..19
    0,                       // 20
    5, 5, 5, 5, 5, 5,        // 21..26
    6, 6, 6, 6, 6, 6,        // 27..32
    7, 7, 7, 7,              // 33..36
    9, 9, 9, 9,              // 37..40
    8, 8, 8, 8,              // 41..44
    10, 10, 10, 10, 10, 10,  // 45..50
};
constexpr std::array<uint8_t, NUMBERED_KEY_COUNT> NUMBERED_KEY_ROWS{
    1, 2, 3, 4, 5,
    1, 2, 3, 4, 5,
    1, 2, 3, 4, 5,
    1, 2, 3, 4,
    7,
    1, 2, 3, 4, 5, 6,
    1, 2, 3, 4, 5, 6,
    1, 2, 3, 4,
    1, 3, 2, 4,              // key 38 is row 3 (list down), key 39 row 2 (list up)
    1, 2, 3, 4,
    1, 2, 3, 4, 5, 6,
};
// clang-format on

// The matrix the port reaches: columns 0..15, rows 0..7.
constexpr int MATRIX_COLUMNS = 16;
constexpr int MATRIX_ROWS = 8;

constexpr MatrixKey numbered_key(int k) {
    return MatrixKey{NUMBERED_KEY_COLUMNS[size_t(k - 1)], NUMBERED_KEY_ROWS[size_t(k - 1)]};
}

// A device key by name: 0..9, CONFIRM, DEL, ESC, UP, DOWN, F1 (any letter case),
// K1..K50, or C:R (column 0..15, row 0..7). Empty when the text names no key.
std::optional<MatrixKey> parse_device_key(std::string_view text);

// The name a user would write for a key: its role name, else Kn, else C:R.
std::string device_key_name(MatrixKey key);

}  // namespace app
