#pragma once
// The LCD controller. From the port writes it knows at every moment which 1024 bytes of
// memory it shows and in which layout, and from the display service its contrast.
//   port 0x02, 0x04: mode (0xC3 / 4: mono layout, 0xDB / 2: one plane of grey layout)
//   port 0x05: low 16 bits of the linear address to show (the top bits are 0x1)
//   port 0x07: writing 1 latches the address given on port 5
// It renders the shown frame as a 128 x 64 picture, and a blended picture: what the eye
// sees of grey mode, where the frame interrupt shows two planes in turn. The blend
// averages the frame shown now with the frames shown over the last frame periods, each
// read from memory as it is now, so a refresh is seen at once.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/bus/port_bus.h"
#include "platform/memory/memory.h"

namespace platform {

constexpr int LCD_WIDTH = 128;
constexpr int LCD_HEIGHT = 64;
constexpr uint32_t LCD_FRAME_BYTES = 1024;
constexpr uint32_t LCD_ADDRESS_HIGH = 0x10000;  // port 5 gives the low 16 bits

enum class LcdLayout { Mono, Plane };

// One picture, a byte per pixel, 0 = white .. 255 = black, row-major from the top left.
using LcdImage = std::array<uint8_t, LCD_WIDTH * LCD_HEIGHT>;

struct LcdFrame {
    uint32_t address;
    LcdLayout layout;
};

class Lcd : public PortDevice {
  public:
    static constexpr int BLEND_FRAMES = 2;
    static constexpr uint32_t DEFAULT_ADDRESS = 0x1A200;

    explicit Lcd(const Memory& memory) : memory_(memory) {}

    void attach(PortBus& bus);

    uint32_t shown_address() const { return shown_.address; }
    LcdLayout layout() const { return shown_.layout; }
    uint8_t contrast_level() const { return contrast_level_; }
    void set_contrast_level(uint8_t level) { contrast_level_ = level; }
    uint8_t mode_port2() const { return port2_; }
    uint8_t mode_port4() const { return port4_; }
    uint64_t latch_count() const { return latches_; }

    // Called by the machine when a frame interrupt is delivered, before its handler runs:
    // the frame shown until now has been seen for one whole frame period.
    void on_frame_interrupt();

    // Exact picture of what the LCD shows now: 0 or 255 per pixel.
    LcdImage render_current() const;
    // In plane layout, once frame periods have passed since the layout was set: the
    // average of the frame shown now and those of the last BLEND_FRAMES - 1 periods.
    // Otherwise (mono layout, or grey mode just entered) the current frame.
    LcdImage render_blended() const;
    static LcdImage render(const Memory& memory, LcdFrame frame);

    uint8_t in8(uint16_t port) override;
    void out8(uint16_t port, uint8_t value) override;
    uint16_t in16(uint16_t port) override { return in8(port); }
    void out16(uint16_t port, uint16_t value) override;

  private:
    void latch();

    const Memory& memory_;
    uint8_t port2_ = 0xC3;
    uint8_t port4_ = 4;
    uint16_t pending_address_ = uint16_t(DEFAULT_ADDRESS);
    LcdFrame shown_{DEFAULT_ADDRESS, LcdLayout::Mono};
    // The frames of the last ended frame periods, newest at periods_seen_ - 1.
    std::array<LcdFrame, BLEND_FRAMES - 1> periods_{};
    uint64_t periods_seen_ = 0;  // since the layout last changed
    uint64_t latches_ = 0;
    uint8_t contrast_level_ = 11;
};

}  // namespace platform
