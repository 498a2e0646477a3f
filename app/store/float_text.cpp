/*
 * Converts floats to text and back in one of two builds: with to_chars and from_chars, or, on a
 * libc++ without them, with snprintf and strtof narrowed to behave alike.
 */
#include "app/store/float_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace app {

#if defined(__cpp_lib_to_chars) || !defined(_LIBCPP_VERSION)

std::string shortest_float_text(float v) {
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, v);
    return error == std::errc{} ? std::string(text, end) : std::string("nan");
}

const char* read_float(const char* first, const char* last, float& value) {
    const auto [end, error] = std::from_chars(first, last, value);
    return error == std::errc{} && end != first ? end : nullptr;
}

#else

std::string shortest_float_text(float v) {
    char text[32];
    // Nine significant digits tell any two finite floats apart, so a match comes by then; 0.5
    // stops at one digit. A NaN equals nothing and runs through all nine rounds.
    for (int digits = 1; digits <= 9; ++digits) {
        std::snprintf(text, sizeof text, "%.*g", digits, double(v));
        if (std::strtof(text, nullptr) == v) break;
    }
    return text;
}

const char* read_float(const char* first, const char* last, float& value) {
    // Only the characters a decimal number can hold go to strtof, so it takes no hex, no
    // leading space and nothing past the given end.
    constexpr std::string_view NUMBER_CHARACTERS = "0123456789.eE+-";
    if (first == last || *first == '+') return nullptr;
    char text[64];
    size_t n = 0;
    while (first + n < last && n + 1 < sizeof text &&
           NUMBER_CHARACTERS.find(first[n]) != std::string_view::npos) {
        text[n] = first[n];
        ++n;
    }
    text[n] = '\0';
    char* end = nullptr;
    value = std::strtof(text, &end);
    // The offset in the copy is carried back to the caller's text: for "1.5,2" the copy is "1.5"
    // and the result is first + 3.
    return end == text ? nullptr : first + (end - text);
}

#endif

}  // namespace app
