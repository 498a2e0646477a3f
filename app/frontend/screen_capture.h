#pragma once
// Keeps the picture a run's --screenshot saves: the last picture the LCD showed before
// the program's way out changed the display. The interpreter's exit path switches back
// to mono mode (blanking the shown page) and prints its error text before it ends, so
// the picture at the very end is not the one the script left. Pictures are therefore
// taken while the program runs, at each frame interrupt in grey mode and at the frame
// rate of virtual time in mono mode, and the taking stops once the program announces
// that its exit path begins.

#include <cstdint>
#include <optional>

#include "platform/lcd/lcd.h"
#include "platform/machine/machine.h"

namespace app {

class ScreenCapture {
  public:
    // At every hlt/spend of the machine.
    void on_time(const platform::Machine& machine);
    // The program's exit path begins: keep what the LCD shows now, and nothing later.
    void on_exit_path(const platform::Machine& machine);
    // A new program starts (after an exec or a relaunch): take pictures again.
    void resume() { frozen_ = false; }

    // The picture to save: the kept one, or what the LCD shows now when none was taken.
    platform::LcdImage picture(const platform::Machine& machine) const;

  private:
    void take(const platform::Machine& machine);

    std::optional<platform::LcdImage> kept_;
    bool frozen_ = false;
    uint64_t last_frame_interrupts_ = 0;
    uint64_t last_taken_ns_ = 0;
};

}  // namespace app
