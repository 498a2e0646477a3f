#include "scriptapi/random.h"

namespace scriptapi {

uint16_t rand_next(uint32_t& seed, uint16_t n) {
    seed = seed * RAND_MULTIPLIER + RAND_INCREMENT;
    uint32_t high = seed >> 16;
    return uint16_t((high * n) >> 16);
}

namespace {

// A 32-bit shift as the 16-bit runtime does it, one bit at a time: a count of 32 or
// more leaves nothing instead of wrapping the count.
uint32_t shift_left(uint32_t value, unsigned count) {
    return count >= 32 ? 0 : value << count;
}

}  // namespace

void rand_seed(uint32_t& seed, platform::ProgramBus bus) {
    uint8_t b0 = bus.in8(platform::seed_port(0));
    uint8_t b1 = bus.in8(platform::seed_port(1));
    uint8_t b2 = bus.in8(platform::seed_port(2));
    seed = shift_left(shift_left(b0, b2 + 16u), b1 + 8u);
    for (unsigned step = 0; step < b0; ++step) rand_next(seed, 1);
}

}  // namespace scriptapi
