#pragma once
// The script random generator: one 32-bit seed stepped as a linear congruential
// generator. Its high 16 bits, scaled by n, give a number below n.

#include <cstdint>

#include "platform/layout/seed.h"
#include "platform/machine/program_bus.h"

namespace scriptapi {

constexpr uint32_t RAND_MULTIPLIER = 0x41C64E6D;  // 1103515245
constexpr uint32_t RAND_INCREMENT = 0x3039;       // 12345

// The generator's whole state is its seed, a variable of the interpreter: 1 until
// rand_seed replaces it at start-up.
constexpr uint32_t RAND_INITIAL_SEED = 1;

// One step of the generator; the result is the high half of (high seed word) * n, so
// 0 <= result < n for n >= 1 and 0 for n = 0.
uint16_t rand_next(uint32_t& seed, uint16_t n);

// Start-up seeding from the three seed ports: the seed is made from all three bytes and
// the generator then skips as many steps as the first byte says.
void rand_seed(uint32_t& seed, platform::ProgramBus bus);

}  // namespace scriptapi
