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
#include <cstring>
#include <thread>

namespace {

Window find_titled(Display* display, Window window, const char* text) {
    char* name = nullptr;
    if (XFetchName(display, window, &name) && name) {
        const bool found = std::strstr(name, text) != nullptr;
        XFree(name);
        if (found) return window;
    }
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) found = find_titled(display, children[i], text);
    if (children) XFree(children);
    return found;
}

// Windows come and go while the tree is read (the last run's window may still be
// going away); an error about one only means it is not the window sought.
int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    const double seconds = argc > 2 ? std::atof(argv[2]) : 20.0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    XSetErrorHandler(ignore_error);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    Window window = 0;
    while (!(window = find_titled(display, DefaultRootWindow(display), argv[1]))) {
        if (std::chrono::steady_clock::now() > until) return 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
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
