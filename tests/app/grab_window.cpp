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
#include <thread>

#include "titled_window.h"

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    const double seconds = argc > 3 ? std::atof(argv[3]) : 20.0;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 2;
    const Window window = app::testing_support::wait_for_titled_window(display, argv[1], seconds);
    if (!window) return 1;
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
