#pragma once
// A window whose connection to the window system is lost (the X server ended, the
// network went) cannot be closed the usual way: the window system's library learns it
// inside one of its calls and then ends the process itself. Instead it calls the action
// given here, which must not return: the session ends the run from there, store,
// screenshot and dump kept, and leaves at once.

#include <functional>

struct SDL_Window;

namespace app {

// Set while a session runs; an empty action puts the library's own handling back.
void on_window_connection_lost(std::function<void()> action);
// Hooks the window system's library, once its connection is open.
void watch_window_connection();
// A connection can also fail in a call the library does not report (a drawing call of
// the graphics driver, which shares it); the display asks here at each poll, and the
// action runs when the connection is gone.
void check_window_connection(SDL_Window* window);

}  // namespace app
