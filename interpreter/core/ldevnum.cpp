#include "ldevnum.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

bool is_space(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Scales by 10^|s| with p = 10, 100, 10^4, ... squared in float, the way the
// device's reader does, so the last bits can differ from correct rounding.
float scale_by_power_of_ten(float value, int s) {
    float p = 10.0f;
    for (unsigned bits = static_cast<unsigned>(s < 0 ? -s : s); bits != 0; bits >>= 1) {
        if (bits & 1) value = s < 0 ? value / p : value * p;
        p *= p;
    }
    return value;
}

// The device's strtoul in base 16 on a 32-bit unsigned long: white space, an
// optional sign, an optional 0x, hex digits; overflow saturates, a minus
// sign negates modulo 2^32. Returns the end of what was read (text itself
// when nothing was).
const char* read_hex(const char* text, uint32_t* result) {
    const char* s = text;
    while (is_space(*s)) s++;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') &&
        std::isxdigit(static_cast<unsigned char>(s[2])))
        s += 2;
    uint64_t value = 0;
    bool overflow = false;
    const char* digits = s;
    for (; std::isxdigit(static_cast<unsigned char>(*s)); s++) {
        int d = is_digit(*s) ? *s - '0' : (std::tolower(static_cast<unsigned char>(*s)) - 'a' + 10);
        value = value * 16 + static_cast<uint64_t>(d);
        if (value > 0xFFFFFFFFu) {
            overflow = true;
            value = 0xFFFFFFFFu;
        }
    }
    if (s == digits) {
        *result = 0;
        return text;
    }
    uint32_t v = overflow ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
    *result = (negative && !overflow) ? static_cast<uint32_t>(0u - v) : v;
    return s;
}

// A whole number with no more digits than the precision is its digits under %g too: the
// usual counters and indices, written without the C library's float printer.
bool print_as_integer(char* out, int digits, float x) {
    constexpr double POWERS_OF_TEN[] = {1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7, 1e8,
                                        1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    constexpr int MOST_DIGITS = sizeof POWERS_OF_TEN / sizeof POWERS_OF_TEN[0];
    const int shown = digits < 1 ? 1 : digits > MOST_DIGITS ? MOST_DIGITS : digits;
    const double magnitude = std::fabs(static_cast<double>(x));
    if (!(magnitude < POWERS_OF_TEN[shown - 1]) || magnitude != std::trunc(magnitude)) return false;
    char reversed[MOST_DIGITS + 1];
    int count = 0;
    for (auto v = static_cast<uint64_t>(magnitude); count == 0 || v != 0; v /= 10)
        reversed[count++] = static_cast<char>('0' + v % 10);
    if (std::signbit(x)) *out++ = '-';  // -0 prints as "-0", as %g has it
    while (count > 0) *out++ = reversed[--count];
    *out = '\0';
    return true;
}

}  // namespace

void ldev_number_to_text(char* out, unsigned precision, float x) {
    if (std::isinf(x) || std::isnan(x)) {
        std::snprintf(out, LDEV_NUMBER_TEXT_SIZE, "%s%s", std::signbit(x) ? "-" : "",
                      std::isinf(x) ? "inf" : "nan");
        return;
    }
    int digits = static_cast<int>(precision > LDEV_MAX_PRECISION ? LDEV_MAX_PRECISION : precision);
    if (print_as_integer(out, digits, x)) return;
    std::snprintf(out, LDEV_NUMBER_TEXT_SIZE, "%.*g", digits, static_cast<double>(x));
}

int ldev_text_to_number(const char* text, float* result) {
    const char* s = text;
    while (is_space(*s)) s++;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = (*s++ == '-');

    float value = 0.0f;
    int digits = 0;
    int fraction_digits = 0;
    for (; is_digit(*s); s++, digits++) value = value * 10.0f + static_cast<float>(*s - '0');
    if (*s == '.') {
        for (s++; is_digit(*s); s++, digits++, fraction_digits++)
            value = value * 10.0f + static_cast<float>(*s - '0');
    }
    if (digits == 0) return 0;

    int exponent = 0;
    if (*s == 'e' || *s == 'E') {  // a marker without digits counts as exponent 0
        s++;
        bool negative_exponent = false;
        if (*s == '+' || *s == '-') negative_exponent = (*s++ == '-');
        for (; is_digit(*s); s++)
            if (exponent < 100000) exponent = exponent * 10 + (*s - '0');
        if (negative_exponent) exponent = -exponent;
    }

    if (negative) value = -value;
    int scale = exponent - (fraction_digits < 100000 ? fraction_digits : 100000);
    if (scale >= -125 && scale <= 128) {
        value = scale_by_power_of_ten(value, scale);
    } else if (value != 0.0f) {
        // Beyond the device's range: saturate the way the float steps would.
        value = scale > 0 ? std::copysign(INFINITY, value) : std::copysign(0.0f, value);
    }

    if (*s == 'x' || *s == 'X') {
        uint32_t hex = 0;
        s = read_hex(text, &hex);
        value = static_cast<float>(hex);
    }
    while (is_space(*s)) s++;
    if (*s != '\0') return 0;
    *result = value;
    return 1;
}
