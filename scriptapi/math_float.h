#pragma once
// Logarithm, exponential and square root for the math script function, in single
// precision with every operation rounded to a float in the order written, so the
// results are the same bits on every host.

#include <cstdint>
#include "platform/support/bit_cast.h"

namespace scriptapi {

inline constexpr float SQRTH = platform::bit_cast<float>(0x3F3504F3u);   // 0.70710677
inline constexpr float MINLOG = platform::bit_cast<float>(0xC2B17218u);  // -88.7228394
inline constexpr float MAXLOG = platform::bit_cast<float>(0x42B17218u);  // 88.7228394
inline constexpr float MAXNUM = platform::bit_cast<float>(0x7F7FFFFFu);  // 3.4028235E38
inline constexpr float LOG2E = platform::bit_cast<float>(0x3FB8AA3Bu);   // 1.44269502
inline constexpr float C1 = platform::bit_cast<float>(0x3F318000u);      // 0.693359375
inline constexpr float C2 = platform::bit_cast<float>(0xB95E8083u);      // -2.12194440E-4

// x <= 0 gives MINLOG.
float math_ln(float x);
// Above MAXLOG gives MAXNUM, below MINLOG gives 0.
float math_exp(float x);
// x <= 0 gives 0.
float math_sqrt(float x);

}  // namespace scriptapi
