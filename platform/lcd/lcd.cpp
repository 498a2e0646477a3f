#include "platform/lcd/lcd.h"

namespace platform {

void Lcd::attach(PortBus& bus) {
    bus.map(this, 0x02, 0x02);
    bus.map(this, 0x04, 0x05);
    bus.map(this, 0x07, 0x07);
}

uint8_t Lcd::in8(uint16_t port) {
    switch (port) {
        case 0x02:
            return port2_;  // mode register
        case 0x04:
            return port4_;  // layout register
        default:
            return 0xFF;
    }
}

void Lcd::out8(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x02: {  // mode register: 0xDB grey planes, 0xC3 mono
            port2_ = value;
            const LcdLayout layout = (value == 0xDB) ? LcdLayout::Plane : LcdLayout::Mono;
            if (layout != shown_.layout) periods_seen_ = 0;  // frames of the other layout blend not
            shown_.layout = layout;
            break;
        }
        case 0x04:  // layout register: 2 grey, 4 mono
            port4_ = value;
            break;
        case 0x05:  // display address, low byte only
            pending_address_ = uint16_t((pending_address_ & 0xFF00) | value);
            break;
        case 0x07:  // latch: show the address given on port 5
            if (value == 1) latch();
            break;
        default:
            break;
    }
}

void Lcd::out16(uint16_t port, uint16_t value) {
    switch (port) {
        case 0x05:  // display address, low 16 bits of the linear address
            pending_address_ = value;
            break;
        default:
            out8(port, uint8_t(value));
            break;
    }
}

void Lcd::latch() {
    shown_.address = LCD_ADDRESS_HIGH | pending_address_;
    ++latches_;
}

void Lcd::on_frame_interrupt() {
    periods_[periods_seen_ % periods_.size()] = shown_;
    ++periods_seen_;
}

LcdImage Lcd::render(const Memory& memory, LcdFrame frame) {
    LcdImage image{};
    for (int y = 0; y < LCD_HEIGHT; ++y) {
        for (int x = 0; x < LCD_WIDTH; ++x) {
            uint32_t offset;
            if (frame.layout == LcdLayout::Mono)
                offset = 64u * (15 - x / 8) + (63 - y);  // column-major, from the end
            else
                offset = 1023u - (16u * y + x / 8);  // row-major, from the end
            const bool dark = memory.read8(frame.address + offset) & (0x80 >> (x & 7));
            image[y * LCD_WIDTH + x] = dark ? 255 : 0;
        }
    }
    return image;
}

LcdImage Lcd::render_current() const {
    return render(memory_, shown_);
}

LcdImage Lcd::render_blended() const {
    constexpr size_t PAST = BLEND_FRAMES - 1;
    if (shown_.layout != LcdLayout::Plane || periods_seen_ < PAST) return render_current();
    std::array<int, LCD_WIDTH * LCD_HEIGHT> sum{};
    const auto add = [&](const LcdFrame& f) {
        const LcdImage img = render(memory_, f);
        for (size_t i = 0; i < img.size(); ++i) sum[i] += img[i];
    };
    add(shown_);
    for (const LcdFrame& f : periods_) add(f);
    LcdImage out{};
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = uint8_t((sum[i] + BLEND_FRAMES / 2) / BLEND_FRAMES);
    return out;
}

}  // namespace platform
