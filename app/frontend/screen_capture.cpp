/*
 * Holds on to the picture from the first exit announcement; without one, picture() renders the LCD
 * afresh.
 */
#include "app/frontend/screen_capture.h"

namespace app {

void ScreenCapture::on_exit_path(const platform::Machine& machine) {
    if (!kept_) kept_ = machine.lcd().render_blended();
}

platform::LcdImage ScreenCapture::picture(const platform::Machine& machine) const {
    return kept_ ? *kept_ : machine.lcd().render_blended();
}

}  // namespace app
