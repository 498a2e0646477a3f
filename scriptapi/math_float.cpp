// Built with floating-point contraction off: a fused multiply-add or a wider
// intermediate would change the last bits of the results.
#include "scriptapi/math_float.h"

#include <cmath>
#include <iterator>

#include "ldevnum.h"

namespace scriptapi {

namespace {

// Polynomial coefficients of the single-precision logarithm, highest power first.
constexpr float LN_COEFFICIENTS[] = {
    7.0376836292E-2f,  -1.1514610310E-1f, 1.1676998740E-1f,  -1.2420140846E-1f, 1.4249322787E-1f,
    -1.6668057665E-1f, 2.0000714765E-1f,  -2.4999993993E-1f, 3.3333331174E-1f,
};

// Polynomial coefficients of the single-precision exponential, highest power first.
constexpr float EXP_COEFFICIENTS[] = {
    1.9875691500E-4f, 1.3981999507E-3f, 8.3334519073E-3f,
    4.1665795894E-2f, 1.6666665459E-1f, 5.0000000000E-1f,
};

}  // namespace

float math_ln(float x) {
    if (x <= 0.0f) return MINLOG;
    int e = 0;
    float m = std::frexp(x, &e);
    float t;
    if (m < SQRTH) {
        e -= 1;
        t = m + m - 1.0f;
    } else {
        t = m - 1.0f;
    }
    float z = t * t;
    float p = LN_COEFFICIENTS[0];
    for (size_t i = 1; i < std::size(LN_COEFFICIENTS); ++i) p = p * t + LN_COEFFICIENTS[i];
    float y = (p * t) * z;
    float fe = float(e);
    if (e != 0) y = y + fe * C2;
    y = y + z * -0.5f;
    float r = t + y;
    if (e != 0) r = r + fe * C1;
    return r;
}

float math_exp(float x) {
    if (x > MAXLOG) return MAXNUM;
    if (x < MINLOG) return 0.0f;
    float z = math_floor(LOG2E * x + 0.5f);
    float t = x - z * C1;
    t = t - z * C2;
    int k = number_to_int16(z);
    float w = t * t;
    float p = EXP_COEFFICIENTS[0];
    for (size_t i = 1; i < std::size(EXP_COEFFICIENTS); ++i) p = p * t + EXP_COEFFICIENTS[i];
    float r = p * w + t + 1.0f;
    return std::ldexp(r, k);
}

float math_sqrt(float x) {
    if (x <= 0.0f) return 0.0f;
    return std::sqrt(x);
}

}  // namespace scriptapi
