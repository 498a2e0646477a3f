#pragma once
// The key matrix behind port 0x13: sixteen column lines and eight row lines. A word
// written to the port selects columns (bit c for column c); the byte read back has bit
// (7 - row) set for each key held down in a selected column. The keypad model, the
// device library's key tests and the front end's key names all take these from here.

#include <cstdint>

namespace platform {

constexpr uint16_t KEY_MATRIX_PORT = 0x13;
constexpr int KEY_COLUMNS = 16;  // a column above 15 selects no line
constexpr int KEY_ROWS = 8;

// The bit of a row in the byte the port gives: 0x80 for row 0 down to 0x01 for row 7.
constexpr uint8_t key_row_bit(int row) {
    return uint8_t(0x80 >> row);
}

}  // namespace platform
