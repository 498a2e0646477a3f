#include "platform/seed/seed_ports.h"

#include <random>

namespace platform {

SeedPorts::SeedPorts(std::optional<std::array<uint8_t, 3>> fixed) {
    if (fixed) {
        bytes_ = *fixed;
        return;
    }
    std::random_device entropy;
    for (auto& b : bytes_) b = uint8_t(entropy());
}

uint8_t SeedPorts::in8(uint16_t port) {
    switch (port) {
        case 0x1D:
            return bytes_[0];  // seed byte 0
        case 0x1E:
            return bytes_[1];  // seed byte 1
        case 0x1F:
            return bytes_[2];  // seed byte 2
        default:
            return 0xFF;
    }
}

}  // namespace platform
