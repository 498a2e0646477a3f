#pragma once
// The LCD in a window (SDL2): the picture as the eye sees it, grey planes blended, at
// the current contrast, scaled by a whole number so pixels stay square and sharp, the
// aspect kept with borders when the window is resized (window_layout.h). The window
// opens at the largest scale up to START_SCALE that fits its screen. The title names
// the running program and script, and shows when the run is paused or fast; the status
// bar below the picture shows the device's budget (status_line.h).

#include <memory>
#include <string>
#include <vector>

#include "app/frontend/interactive_display.h"
#include "app/frontend/window_layout.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Texture;

namespace app {

// Whether a window can be opened here: a display is named (DISPLAY or WAYLAND_DISPLAY)
// and SDL's video starts on it; if not, `why' says so ("cannot open display :87").
bool window_available(std::string& why);

class WindowDisplay : public InteractiveDisplay {
  public:
    static constexpr int START_SCALE = 6;
    // Smaller than the LCD: the picture then shrinks to fit.
    static constexpr int MINIMUM_WIDTH = 32;
    static constexpr int MINIMUM_HEIGHT = 16;

    // Empty, with the reason in why, when no window can be opened.
    static std::unique_ptr<WindowDisplay> open(KeyMap keys, const SessionLabel& label,
                                               std::string& why);
    ~WindowDisplay() override;

  protected:
    void poll_input(platform::Machine& machine) override;
    void draw(const platform::Machine& machine, const DisplayStatus& status) override;

  private:
    WindowDisplay(KeyMap keys, const SessionLabel& label);

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    std::string title_;
    // The status bar below the picture (status_bar.h), and the text it shows.
    struct {
        SDL_Texture* texture = nullptr;
        std::vector<std::string> lines;
        bool drawn = false;
    } bar_;
    void draw_status_bar_into(const PictureRect& place, const DisplayStatus& status);
};

}  // namespace app
