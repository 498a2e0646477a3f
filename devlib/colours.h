#pragma once
// Colour codes of grey mode. Codes 1..3 are dithered over the three back planes by pixel
// parity; 5 flips all three bits of a pixel; codes above 5 draw nothing.

#include <cstdint>

namespace devlib {

constexpr uint8_t COLOUR_WHITE = 0;
constexpr uint8_t COLOUR_LIGHT_GREY = 1;
constexpr uint8_t COLOUR_MID_GREY = 2;
constexpr uint8_t COLOUR_DARK_GREY = 3;
constexpr uint8_t COLOUR_BLACK = 4;
constexpr uint8_t COLOUR_INVERT = 5;

}  // namespace devlib
