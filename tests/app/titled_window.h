#pragma once
// For the X test helpers: the window whose title holds a text, waited for as it appears.

#include <X11/Xlib.h>

namespace app::testing_support {

// Waits up to `seconds` for a window below the root whose title holds `text`; 0 when
// none came in time. Sets an X error handler that ignores errors: windows come and go
// while the tree is read (the last run's window may still be going away), and an error
// about one only means it is not the window sought.
Window wait_for_titled_window(Display* display, const char* text, double seconds);

}  // namespace app::testing_support
