#pragma once
// The interpreter's numbered key table: keys 1..50, kept as two byte arrays, the
// columns of all 50 keys first, then their rows; key k uses entry k - 1 of both.
// Key 1 is digit 0, keys 6..8 digits 1..3, 11..13 digits 4..6, 16..18 digits 7..9,
// key 5 confirm, 19 delete, 36 Esc, 38 list down, 39 list up, 45 F1.

#include <array>
#include <cstdint>

#include "devlib/keys.h"

namespace devlib {

constexpr int NUMBERED_KEY_COUNT = 50;

struct NumberedKeyTable {
    std::array<uint8_t, NUMBERED_KEY_COUNT> columns;
    std::array<uint8_t, NUMBERED_KEY_COUNT> rows;
};

// clang-format off
constexpr NumberedKeyTable NUMBERED_KEYS = {
    // columns
    {{1, 1, 1, 1, 1,        //  1..5
      2, 2, 2, 2, 2,        //  6..10
      3, 3, 3, 3, 3,        // 11..15
      4, 4, 4, 4,           // 16..19
      0,                    // 20
      5, 5, 5, 5, 5, 5,     // 21..26
      6, 6, 6, 6, 6, 6,     // 27..32
      7, 7, 7, 7,           // 33..36
      9, 9, 9, 9,           // 37..40
      8, 8, 8, 8,           // 41..44
      10, 10, 10, 10, 10, 10}},  // 45..50
    // rows
    {{1, 2, 3, 4, 5,
      1, 2, 3, 4, 5,
      1, 2, 3, 4, 5,
      1, 2, 3, 4,
      7,
      1, 2, 3, 4, 5, 6,
      1, 2, 3, 4, 5, 6,
      1, 2, 3, 4,
      1, 3, 2, 4,           // key 38 is row 3, key 39 row 2
      1, 2, 3, 4,
      1, 2, 3, 4, 5, 6}},
};
// clang-format on

// The position of key k, entry (k - 1) AND 63 as the key-test instruction takes it.
// Entries 50..63 lie beyond the table; they give a column that selects no line, so such
// a key never reads as pressed.
constexpr KeyPosition key_position(int16_t k) {
    const int entry = (k - 1) & 63;
    if (entry >= NUMBERED_KEY_COUNT) return KeyPosition{uint8_t(platform::KEY_COLUMNS), 0};
    return KeyPosition{NUMBERED_KEYS.columns[size_t(entry)], NUMBERED_KEYS.rows[size_t(entry)]};
}

static_assert(key_position(1) == KEY_DIGITS[0]);
static_assert(key_position(5) == KEY_CONFIRM);
static_assert(key_position(19) == KEY_DELETE);
static_assert(key_position(36) == KEY_ESC);
static_assert(key_position(38) == KEY_LIST_DOWN);
static_assert(key_position(39) == KEY_LIST_UP);
static_assert(key_position(45) == KEY_F1);

}  // namespace devlib
