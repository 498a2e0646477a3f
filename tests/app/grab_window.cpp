// Test helper: waits for a window whose title holds TEXT, lets it run on for a moment,
// then writes what it shows to OUT as a binary PPM.
//
//   grab_window TEXT OUT [SECONDS]   status 0 when written, 1 when no such window came
//                                    in time or it could not be read, 2 without an X
//                                    display

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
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

int ignore_error(Display*, XErrorEvent*) {
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 20.0;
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
    // Long enough for the status bar's first figures (a few refreshes a second).
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width),
                              unsigned(attributes.height), AllPlanes, ZPixmap);
    if (!image) return 1;
    std::FILE* out = std::fopen(argv[2], "wb");
    if (!out) return 1;
    std::fprintf(out, "P6\n%d %d\n255\n", attributes.width, attributes.height);
    for (int y = 0; y < attributes.height; ++y)
        for (int x = 0; x < attributes.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            const unsigned char rgb[3] = {
                static_cast<unsigned char>((pixel & image->red_mask) >> 16),
                static_cast<unsigned char>((pixel & image->green_mask) >> 8),
                static_cast<unsigned char>(pixel & image->blue_mask)};
            std::fwrite(rgb, 1, 3, out);
        }
    std::fclose(out);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}
