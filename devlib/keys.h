#pragma once
// Key tests on the matrix of platform/layout/keys.h and the halt-counted wait. A key is
// a (column, row) pair. Callers poll; there is no debouncing and no key buffer of the
// programs' own.

#include <array>
#include <cstdint>

#include "devlib/device.h"
#include "platform/layout/keys.h"

namespace devlib {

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

// 1 when the key at (column, row) is pressed, else 0: select the column, let the lines
// settle, read the rows. A column above 15 selects no line; only the row's low five
// bits count, as in the device's rotate.
uint16_t kbd_test(Device& d, uint16_t column, uint16_t row);
// The launcher's and the script functions' name for the same test.
uint16_t kbd_key(Device& d, uint16_t column, uint16_t row);

// Halts n times: n interrupts of any source (the OS timer, and in grey mode the frame
// interrupt too), not a fixed duration. Returns 0.
uint16_t sys_wait(Device& d, uint16_t n);

// Discards the keystrokes waiting in the OS keyboard buffer.
void kbd_flush(Device& d);

}  // namespace devlib
