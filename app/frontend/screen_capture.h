#pragma once
// Keeps the picture a run's --screenshot saves: the last picture the LCD showed before
// the program's way out changed the display. The interpreter's exit path switches back
// to mono mode (blanking the shown page) and prints its error text before it ends, so
// the picture at the very end is not the one the script left: the picture is taken
// once, when the program announces that its exit path begins. A run that ends
// otherwise (a time-out, a program that never announces its way out) saves what the
// LCD shows at the end. Nothing is taken while the program runs, so a screenshot costs
// one picture whatever the length of the run.

#include <optional>

#include "platform/lcd/lcd.h"
#include "platform/machine/machine.h"

namespace app {

class ScreenCapture {
  public:
    // The program's exit path begins: keep what the LCD shows now, and nothing later.
    void on_exit_path(const platform::Machine& machine);
    // A new program starts (after an exec or a relaunch): its own picture counts.
    void resume() { kept_.reset(); }

    // The picture to save: the kept one, or what the LCD shows now when none was taken.
    platform::LcdImage picture(const platform::Machine& machine) const;

  private:
    std::optional<platform::LcdImage> kept_;
};

}  // namespace app
