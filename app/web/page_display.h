#pragma once
// The LCD on the page's canvas: the blended picture tinted at the LCD's contrast as the
// window shows it, keys from the page's key queue (the keyboard and the on-screen
// buttons, by the window's host key names), and waiting that gives the browser its
// thread back, so the page stays responsive however long a program runs.

#include <string>

#include "app/frontend/interactive_display.h"

namespace app {

struct PageStatus {
    bool paused = false;
    bool fast_forward = false;
    uint64_t device_frames = 0;  // frame interrupts so far
    double virtual_ms = 0;
    bool last = false;  // what the run left, after it ended
};

// Puts a picture of the LCD on the canvas, tinted at the contrast level.
void paint_page(const platform::LcdImage& image, uint8_t contrast_level, const PageStatus& status);

class PageDisplay : public InteractiveDisplay {
  public:
    explicit PageDisplay(const SessionLabel& label);
    void notice(const std::string& text) override;

  protected:
    void poll_input(platform::Machine& machine) override;
    void draw(const platform::Machine& machine, const DisplayStatus& status) override;
    void wait_real(RealClock::duration duration) override;
};

}  // namespace app
