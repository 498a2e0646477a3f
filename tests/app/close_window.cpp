// Test helper: waits for a window whose title holds TEXT, lets it run on for a moment,
// then asks it to close the way a window manager does when the user clicks the close
// button (a WM_DELETE_WINDOW message).
//
//   close_window TEXT [SECONDS]   status 0 when asked, 1 when no such window came in time,
//                                 2 without an X display

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "titled_window.h"

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window window = app::testing_support::wait_for_titled_window(display, argv[1], seconds);
    if (!window) return 1;
    // The title changes when the program starts; give it time to get well into its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, window, False, NoEventMask, &event);
    XCloseDisplay(display);
    return 0;
}
