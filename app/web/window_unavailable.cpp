// The web player has no window: its page draws on a canvas instead (page_display.h).

#include "app/frontend/window_display.h"

namespace app {

bool window_available(std::string& why) {
    why = "no window in the web player";
    return false;
}

WindowDisplay::WindowDisplay(KeyMap keys, const SessionLabel& label)
    : InteractiveDisplay(std::move(keys), label) {}

std::unique_ptr<WindowDisplay> WindowDisplay::open(KeyMap, const SessionLabel&, std::string& why) {
    why = "no window in the web player";
    return nullptr;
}

WindowDisplay::~WindowDisplay() = default;
void WindowDisplay::poll_input(platform::Machine&) {}
void WindowDisplay::draw(const platform::Machine&, const DisplayStatus&) {}

}  // namespace app
