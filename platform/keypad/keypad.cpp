/*
 * Emulates a key matrix behind one port: a write selects columns, and a read returns the rows held
 * down in them. Host keys and scripted events both end in set_key, and the scripted ones take
 * effect only when apply_due_events runs, as each matrix read makes it do.
 */
#include "platform/keypad/keypad.h"

namespace platform {

void Keypad::set_key(int column, int row, bool down) {
    if (column < 0 || column >= KEY_COLUMNS || row < 0 || row >= KEY_ROWS) return;
    const uint8_t bit = key_row_bit(row);
    if (down)
        rows_by_column_[column] |= bit;
    else
        rows_by_column_[column] &= uint8_t(~bit);
}

bool Keypad::is_down(int column, int row) const {
    if (column < 0 || column >= KEY_COLUMNS || row < 0 || row >= KEY_ROWS) return false;
    return rows_by_column_[column] & key_row_bit(row);
}

void Keypad::apply_due_events() {
    // Only the front is examined, so an event queued out of time order holds back those behind it.
    while (!timeline_.empty() && timeline_.front().at_ns <= clock_.now_ns()) {
        const KeyEvent& e = timeline_.front();
        set_key(e.column, e.row, e.down);
        timeline_.pop_front();
    }
}

uint8_t Keypad::in8(uint16_t port) {
    switch (port) {
        case KEY_MATRIX_PORT: {  // row lines of the selected columns
            apply_due_events();
            uint8_t rows = 0;
            // Selected columns are ORed together: with selected_ at 0x0005, a key in column 0 or 2
            // sets its row bit, and the reader cannot tell which.
            for (int c = 0; c < KEY_COLUMNS; ++c)
                if (selected_ & (1u << c)) rows |= rows_by_column_[c];
            return rows;
        }
        default:
            return 0xFF;
    }
}

void Keypad::out8(uint16_t port, uint8_t value) {
    if (port == KEY_MATRIX_PORT) selected_ = value;  // a byte write drives columns 0..7 only
}

void Keypad::out16(uint16_t port, uint16_t value) {
    switch (port) {
        case KEY_MATRIX_PORT:  // column select lines, one bit per column
            selected_ = value;
            break;
        default:
            break;
    }
}

}  // namespace platform
