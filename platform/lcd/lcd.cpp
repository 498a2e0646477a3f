#include "platform/lcd/lcd.h"

namespace platform {

void Lcd::attach(PortBus& bus) {
    bus.map(this, LCD_MODE_PORT, LCD_MODE_PORT);
    bus.map(this, LCD_LAYOUT_PORT, LCD_ADDRESS_PORT);
    bus.map(this, LCD_LATCH_PORT, LCD_LATCH_PORT);
}

uint8_t Lcd::in8(uint16_t port) {
    switch (port) {
        case LCD_MODE_PORT:
            return port2_;
        case LCD_LAYOUT_PORT:
            return port4_;
        default:
            return 0xFF;
    }
}

void Lcd::out8(uint16_t port, uint8_t value) {
    switch (port) {
        case LCD_MODE_PORT: {  // grey planes or mono; any other value reads as mono
            port2_ = value;
            const LcdLayout layout = (value == LCD_MODE_GREY) ? LcdLayout::Plane : LcdLayout::Mono;
            if (layout != shown_.layout) periods_seen_ = 0;  // frames of the other layout blend not
            shown_.layout = layout;
            break;
        }
        case LCD_LAYOUT_PORT:
            port4_ = value;
            break;
        case LCD_ADDRESS_PORT:  // display address, low byte only
            pending_address_ = uint16_t((pending_address_ & 0xFF00) | value);
            break;
        case LCD_LATCH_PORT:  // show the address given on the address port
            if (value == LCD_LATCH) latch();
            break;
        default:
            break;
    }
}

void Lcd::out16(uint16_t port, uint16_t value) {
    switch (port) {
        case LCD_ADDRESS_PORT:  // display address, low 16 bits of the linear address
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
            const int16_t px = int16_t(x), py = int16_t(y);
            const uint32_t offset =
                frame.layout == LcdLayout::Mono ? mono_offset(px, py) : grey_offset(px, py);
            const bool dark = memory.read8(frame.address + offset) & pixel_mask(px);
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
