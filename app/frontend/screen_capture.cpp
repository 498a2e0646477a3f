#include "app/frontend/screen_capture.h"

namespace app {

void ScreenCapture::take(const platform::Machine& machine) {
    kept_ = machine.lcd().render_blended();
    last_frame_interrupts_ = machine.frame_interrupts();
    last_taken_ns_ = machine.clock().now_ns();
}

void ScreenCapture::on_time(const platform::Machine& machine) {
    if (frozen_) return;
    const bool new_frame = machine.frame_interrupts() != last_frame_interrupts_;
    const bool frame_time_passed =
        machine.clock().now_ns() - last_taken_ns_ >= machine.clock().frame_period_ns();
    if (!kept_ || new_frame || frame_time_passed) take(machine);
}

void ScreenCapture::on_exit_path(const platform::Machine& machine) {
    if (frozen_) return;
    take(machine);
    frozen_ = true;
}

platform::LcdImage ScreenCapture::picture(const platform::Machine& machine) const {
    return kept_ ? *kept_ : machine.lcd().render_blended();
}

}  // namespace app
