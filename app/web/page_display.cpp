#include "app/web/page_display.h"

#include <emscripten.h>

#include <array>
#include <chrono>

#include "app/frontend/lcd_tint.h"

namespace app {

namespace {

// clang-format off
// The page keeps the key events its listeners saw until the machine asks for them.
// Returns 0 when none is left, 1 for a key down, 2 for a key up; `name` gets the host key.
EM_JS(int, page_next_key, (char* name, int size), {
    const events = Module.pageKeys || [];
    if (!events.length) return 0;
    const e = events.shift();
    stringToUTF8(e.name, name, size);
    return e.down ? 1 : 2;
});

EM_JS(void, page_draw, (const uint8_t* rgba, int width, int height, int paused, int fast,
                       int last, double device_frames, double virtual_ms), {
    if (!Module.pageDraw) return;
    Module.pageDraw(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height,
                    {paused: !!paused, fast: !!fast, last: !!last, deviceFrames: device_frames,
                     virtualMs: virtual_ms});
});

EM_JS(void, page_notice, (const char* text), {
    if (Module.pageNotice) Module.pageNotice(UTF8ToString(text));
});
// clang-format on

}  // namespace

PageDisplay::PageDisplay(const SessionLabel& label)
    : InteractiveDisplay(default_key_map(), label) {}

void PageDisplay::poll_input(platform::Machine& machine) {
    std::array<char, 32> name{};
    for (;;) {
        const int kind = page_next_key(name.data(), int(name.size()));
        if (kind == 0) return;
        if (kind == 1)
            host_key_down(machine, name.data());
        else
            host_key_up(machine, name.data());
    }
}

void paint_page(const platform::LcdImage& image, uint8_t contrast_level, const PageStatus& status) {
    std::array<uint8_t, platform::LCD_WIDTH * platform::LCD_HEIGHT * 4> rgba{};
    for (size_t i = 0; i < image.size(); ++i) {
        const std::array<uint8_t, 3> rgb = lcd_tint(image[i], contrast_level);
        rgba[4 * i] = rgb[0];
        rgba[4 * i + 1] = rgb[1];
        rgba[4 * i + 2] = rgb[2];
        rgba[4 * i + 3] = 255;
    }
    page_draw(rgba.data(), platform::LCD_WIDTH, platform::LCD_HEIGHT, status.paused,
              status.fast_forward, status.last, double(status.device_frames), status.virtual_ms);
}

void PageDisplay::draw(const platform::Machine& machine, const DisplayStatus& status) {
    paint_page(machine.lcd().render_blended(), status.contrast_level,
               PageStatus{status.paused, status.fast_forward, machine.frame_interrupts(),
                          double(machine.clock().now_ns()) / 1e6});
    // The browser shows the picture, and handles its events, only once it has the thread
    // back: a program that keeps the machine busy (slower than the device) still yields
    // once a frame.
    emscripten_sleep(0);
}

void PageDisplay::notice(const std::string& text) {
    page_notice(text.c_str());
}

void PageDisplay::wait_real(RealClock::duration duration) {
    // Whole milliseconds, at least one: the browser runs its own tasks in between.
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(duration).count();
    emscripten_sleep(unsigned(ms < 1 ? 1 : ms));
}

}  // namespace app
