#pragma once
// The core's number conversions as the script functions use them. Until the configured
// core exports them, these stand-ins follow the same rules: truncation toward zero,
// and 0 for every value whose magnitude is out of range, infinite or not a number.

#include <bit>
#include <cstdint>

namespace scriptapi {

namespace detail {
// Leading e + 1 bits of the 24-bit significand of a float, or 0 when e lies outside
// 0 .. max_exponent - 1.
constexpr int32_t float_to_int(float v, int max_exponent) {
    uint32_t bits = std::bit_cast<uint32_t>(v);
    int e = int((bits >> 23) & 0xFF) - 127;
    if (e < 0 || e >= max_exponent || ((bits >> 23) & 0xFF) == 0xFF) return 0;
    uint32_t significand = (bits & 0x7FFFFF) | 0x800000;
    uint32_t magnitude = e >= 23 ? significand << (e - 23) : significand >> (23 - e);
    return (bits >> 31) ? -int32_t(magnitude) : int32_t(magnitude);
}
}  // namespace detail

constexpr int16_t number_to_int16(float v) {
    return int16_t(detail::float_to_int(v, 15));
}
constexpr int32_t number_to_int32(float v) {
    return detail::float_to_int(v, 31);
}

// Rounds toward minus infinity; whole numbers, infinities and NaN come back unchanged.
float math_floor(float x);

}  // namespace scriptapi

struct lua_State;

namespace scriptapi {

// Digits of every number-to-text conversion of the state.
void set_number_precision(lua_State* L, uint8_t digits);

}  // namespace scriptapi
