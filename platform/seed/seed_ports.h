#pragma once
// The seed ports of platform/layout/seed.h: three bytes a program reads once to seed its
// random generator. By default they differ from run to run; a fixed source makes runs repeatable.

#include <array>
#include <cstdint>
#include <optional>

#include "platform/bus/port_bus.h"
#include "platform/layout/seed.h"

namespace platform {

class SeedPorts : public PortDevice {
  public:
    explicit SeedPorts(std::optional<std::array<uint8_t, SEED_PORT_COUNT>> fixed);

    void attach(PortBus& bus) { bus.map(this, SEED_PORT_FIRST, SEED_PORT_LAST); }
    void set_bytes(const std::array<uint8_t, SEED_PORT_COUNT>& bytes) { bytes_ = bytes; }
    const std::array<uint8_t, SEED_PORT_COUNT>& bytes() const { return bytes_; }

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t, uint8_t) override {}

  private:
    std::array<uint8_t, SEED_PORT_COUNT> bytes_{};
};

}  // namespace platform
