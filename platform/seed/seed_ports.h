#pragma once
// Ports 0x1D..0x1F: three bytes a program reads once to seed its random generator.
// By default they differ from run to run; a fixed source makes runs repeatable.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/bus/port_bus.h"

namespace platform {

constexpr uint16_t SEED_PORT_FIRST = 0x1D;
constexpr uint16_t SEED_PORT_LAST = 0x1F;

class SeedPorts : public PortDevice {
  public:
    explicit SeedPorts(std::optional<std::array<uint8_t, 3>> fixed);

    void attach(PortBus& bus) { bus.map(this, SEED_PORT_FIRST, SEED_PORT_LAST); }
    void set_bytes(const std::array<uint8_t, 3>& bytes) { bytes_ = bytes; }
    const std::array<uint8_t, 3>& bytes() const { return bytes_; }

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t, uint8_t) override {}

  private:
    std::array<uint8_t, 3> bytes_{};
};

}  // namespace platform
