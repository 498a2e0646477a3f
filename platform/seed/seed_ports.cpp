/*
 * Answers port reads with seed bytes, either the fixed ones given or the low byte of one
 * random_device draw for each.
 */
#include "platform/seed/seed_ports.h"

#include <random>

namespace platform {

SeedPorts::SeedPorts(std::optional<std::array<uint8_t, SEED_PORT_COUNT>> fixed) {
    if (fixed) {
        bytes_ = *fixed;
        return;
    }
    std::random_device entropy;
    for (auto& b : bytes_) b = uint8_t(entropy());
}

uint8_t SeedPorts::in8(uint16_t port) {
    if (port < SEED_PORT_FIRST || port > SEED_PORT_LAST) return 0xFF;
    return bytes_[size_t(port - SEED_PORT_FIRST)];
}

}  // namespace platform
