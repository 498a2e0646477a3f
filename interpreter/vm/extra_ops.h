#pragma once
// The device meaning of the virtual machine's extra instructions 38..46 (OP_FLOOR is the
// core's own). Each takes its operands already read: int(v) of a number operand, a
// boolean, or a string's bytes. None raises an error.

#include <cstdint>
#include <optional>
#include <span>

#include "interpreter/host/host.h"

namespace interpreter {

// Grey mode: back planes to front planes. Mono mode: nothing.
void op_show(Host& host);
// Grey mode, a boolean operand: false saves the back picture, true restores it.
void op_planes(Host& host, std::optional<bool> flag);
// Grey mode: the back picture to white. Mono mode: clears screen page n when it is 0..6.
void op_cls(Host& host, int16_t n);
// Whether key k of the numbered key table is down; keys outside 1..50 never are.
bool op_key(Host& host, int16_t k);
// Grey mode: scroll the back picture (amount, colour code). Mono mode: nothing.
void op_scrollx(Host& host, int16_t amount, int16_t colour);
void op_scrolly(Host& host, int16_t amount, int16_t colour);
// The 1-based column of the next bitmap.
void op_setx(Host& host, int16_t x);
// Draws the bitmap a string holds at bitmap_x and the 1-based row, in either mode; a
// bitmap cut short by the string's end ends there. No string: nothing.
void op_bitmap(Host& host, int16_t row, std::optional<std::span<const uint8_t>> bitmap);

}  // namespace interpreter
