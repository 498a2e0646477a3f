#pragma once
// Typing a whole number on the keypad while it is echoed on the console.

#include <cstdint>

#include "scriptapi/api_context.h"

namespace scriptapi {

// Key matrix positions (column, row) the number entry reads.
struct KeyPosition {
    uint16_t column;
    uint16_t row;
};
constexpr KeyPosition DIGIT_KEYS[10] = {
    {1, 1},                  // 0
    {2, 1}, {2, 2}, {2, 3},  // 1 2 3
    {3, 1}, {3, 2}, {3, 3},  // 4 5 6
    {4, 1}, {4, 2}, {4, 3},  // 7 8 9
};
constexpr KeyPosition CONFIRM_KEY = {1, 5};
constexpr KeyPosition DELETE_KEY = {4, 4};
constexpr KeyPosition ESC_KEY = {7, 4};

constexpr int32_t INPUT_DEFAULT_LIMIT = 999999999;  // 0x3B9AC9FF

// Returns the value typed when the confirm key is pressed, or -1 on the Esc key. A
// held digit key gives one digit; a digit that would pass the limit is ignored.
int32_t input_number(InterpreterContext& ctx, int32_t limit);

}  // namespace scriptapi
