#pragma once
// Typing a whole number on the keypad while it is echoed on the console.

#include <cstdint>

#include "scriptapi/api_context.h"

namespace scriptapi {

constexpr int32_t INPUT_DEFAULT_LIMIT = 999999999;  // 0x3B9AC9FF

// Returns the value typed when the confirm key is pressed, or -1 on the Esc key. A
// held digit key gives one digit; a digit that would pass the limit is ignored.
int32_t input_number(InterpreterContext& ctx, int32_t limit);

}  // namespace scriptapi
