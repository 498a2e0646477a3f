// Number rules of the device. Its numbers are 32-bit IEEE floats computed in
// software; the integer type of its C compiler has 16 bits, so every
// conversion of a number to an integer goes through number_to_int16.
#ifndef ldevnum_h
#define ldevnum_h

#include <cmath>
#include <cstdint>

// Truncation toward zero; a magnitude of 32768 or more, infinities and NaN
// give 0 (so 32767.9 gives 32767, 32768 and -40000 give 0).
inline int16_t number_to_int16(float x) {
    if (!(x > -32768.0f && x < 32768.0f)) return 0;
    return static_cast<int16_t>(static_cast<int>(x));
}

// The same rule for the 32-bit integer reads of the script API.
inline int32_t number_to_int32(float x) {
    if (!(x > -2147483648.0f && x < 2147483648.0f)) return 0;
    return static_cast<int32_t>(x);
}

// Rounds toward minus infinity; whole numbers, infinities and NaN are
// returned as they are (-0.5 gives -1, -2 gives -2).
inline float math_floor(float x) {
    return std::floor(x);
}

// a % b as the device computes it, every step in float.
inline float math_mod(float a, float b) {
    return a - math_floor(a / b) * b;
}

// a ^ b: the exponent is converted with number_to_int16 (so 2 ^ 0.5 is 1 and
// 2 ^ 40000 is 1), a negative exponent gives 0, and the power is taken by
// repeated squaring in float.
inline float math_pow(float a, float b) {
    int n = number_to_int16(b);
    if (n < 0) return 0.0f;
    float result = 1.0f;
    float base = a;
    for (; n != 0; n >>= 1) {
        if (n & 1) result *= base;
        base *= base;
    }
    return result;
}

// Largest precision honoured by number-to-text: "%.25g" of any float fits the
// 31 characters the device allows; larger precisions act as 25.
constexpr unsigned LDEV_MAX_PRECISION = 25;
constexpr unsigned LDEV_NUMBER_TEXT_SIZE = 32;  // 31 characters and the NUL

// "%.*g" of x widened to double, at most 31 characters; "inf" and "nan" get a
// minus sign whenever the sign bit is set. `out' holds LDEV_NUMBER_TEXT_SIZE.
void ldev_number_to_text(char* out, unsigned precision, float x);

// Text to number the way the device reads it: decimal digits accumulated in
// float, a decimal exponent applied by repeated squaring of 10 in float, a
// hexadecimal re-read when an "x" follows, trailing white space allowed.
// Returns 1 and sets *result when the whole text is a number.
int ldev_text_to_number(const char* text, float* result);

#endif
