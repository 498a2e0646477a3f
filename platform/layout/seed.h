#pragma once
// The seed ports: three bytes, on ports 0x1D, 0x1E and 0x1F, that a program reads once
// to seed its random generator.

#include <cstdint>

namespace platform {

constexpr uint16_t SEED_PORT_FIRST = 0x1D;
constexpr int SEED_PORT_COUNT = 3;
constexpr uint16_t SEED_PORT_LAST = SEED_PORT_FIRST + SEED_PORT_COUNT - 1;  // 0x1F

// The port of seed byte k, 0..2.
constexpr uint16_t seed_port(int k) {
    return uint16_t(SEED_PORT_FIRST + k);
}

}  // namespace platform
