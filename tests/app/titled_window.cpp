/*
 * Finds an X window by part of its title, searching the window tree from the root again and again
 * until a match appears or time runs out.
 */
#include "titled_window.h"

#include <X11/Xutil.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace app::testing_support {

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
    // Depth first: a window's own title is tried before its children, and the first match ends the
    // loop, so the child list is still freed below.
    for (unsigned i = 0; i < count && !found; ++i) found = find_titled(display, children[i], text);
    if (children) XFree(children);
    return found;
}

int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

Window wait_for_titled_window(Display* display, const char* text, double seconds) {
    // The handler applies to the whole process and stays set after the return.
    XSetErrorHandler(ignore_error);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double>(seconds));
    Window window = 0;
    // The search comes before the time check, so even with zero seconds the tree is read once.
    while (!(window = find_titled(display, DefaultRootWindow(display), text))) {
        if (std::chrono::steady_clock::now() > until) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return window;
}

}  // namespace app::testing_support
