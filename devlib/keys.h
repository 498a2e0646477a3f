#pragma once
// The key matrix behind port 0x13 and the halt-counted wait. A key is a (column, row)
// pair: a word written to the port selects column c as bit c, and the byte read back has
// bit (7 - row) set for each pressed key of that column. Callers poll; there is no
// debouncing and no key buffer of the programs' own.

#include <array>
#include <cstdint>

#include "devlib/device.h"

namespace devlib {

constexpr uint16_t KBD_MATRIX_PORT = 0x13;
constexpr int KBD_COLUMN_LINES = 16;  // a column above 15 selects no line
constexpr uint8_t KBD_SETTLE_TURNS = 10;

struct KeyPosition {
    uint8_t column;
    uint8_t row;
    constexpr bool operator==(const KeyPosition&) const = default;
};

// Keys whose role the programs show.
constexpr KeyPosition KEY_CONFIRM{1, 5};    // ends number input
constexpr KeyPosition KEY_DELETE{4, 4};     // removes the last digit of number input
constexpr KeyPosition KEY_ESC{7, 4};        // the launcher quits; number input gives -1
constexpr KeyPosition KEY_LIST_UP{9, 2};    // launcher: list up by one entry
constexpr KeyPosition KEY_LIST_DOWN{9, 3};  // launcher: list down by one entry
constexpr KeyPosition KEY_F1{10, 1};        // launcher: go on after the placement warning
constexpr std::array<KeyPosition, 10> KEY_DIGITS{{
    {1, 1},  // 0
    {2, 1},
    {2, 2},
    {2, 3},  // 1 2 3
    {3, 1},
    {3, 2},
    {3, 3},  // 4 5 6
    {4, 1},
    {4, 2},
    {4, 3},  // 7 8 9
}};

// 1 when the key at (row, column) is pressed, else 0: select the column, let the lines
// settle, read the rows.
uint16_t kbd_test(Device& d, uint16_t row, uint16_t column);
// The same test with the arguments the way the launcher and the script functions give them.
uint16_t kbd_key(Device& d, uint16_t column, uint16_t row);

// Halts n times: n interrupts of any source (the OS timer, and in grey mode the frame
// interrupt too), not a fixed duration. Returns 0.
uint16_t sys_wait(Device& d, uint16_t n);

// Discards the keystrokes waiting in the OS keyboard buffer.
void kbd_flush(Device& d);

}  // namespace devlib
