/*
 * Floors a float by truncating, then subtracting 1 if that rounded up: -2.5 gives -2, then -3.
 */
#include "scriptapi/core_numbers.h"

#include <cmath>

namespace scriptapi {

float math_floor(float x) {
    if (!std::isfinite(x)) return x;
    float whole = std::trunc(x);
    return whole > x ? whole - 1.0f : whole;
}

}  // namespace scriptapi

namespace scriptapi {

void set_number_precision(lua_State*, uint8_t) {}

}  // namespace scriptapi
