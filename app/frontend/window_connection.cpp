#include "app/frontend/window_connection.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <dlfcn.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

namespace app {

namespace {

// The X library's handler type, with its display as an opaque pointer: nimbaro does
// not link the library, SDL loads it, so its handler is set through the loaded copy.
using XIoErrorHandler = int (*)(void*);
using SetXIoErrorHandler = XIoErrorHandler (*)(XIoErrorHandler);

using XcbOfDisplay = void* (*)(void*);
using XcbHasError = int (*)(void*);

std::function<void()> lost_action;

// The X connection under a window, and how to ask whether it failed; found once.
struct XcbProbe {
    bool looked = false;
    void* connection = nullptr;
    XcbHasError has_error = nullptr;
};
XcbProbe probe;

void find_probe(SDL_Window* window) {
    probe.looked = true;
    // The window display loaded SDL at run time; its copy is asked, nimbaro links none.
    void* sdl = ::dlopen("libSDL2-2.0.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (!sdl) return;
    const auto wm_info =
        reinterpret_cast<decltype(&::SDL_GetWindowWMInfo)>(::dlsym(sdl, "SDL_GetWindowWMInfo"));
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!wm_info || !wm_info(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Both libraries come with the X library SDL loaded; they stay loaded for the run.
    void* x11_xcb = ::dlopen("libX11-xcb.so.1", RTLD_LAZY);
    void* xcb = ::dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11_xcb || !xcb) return;
    const auto of_display = reinterpret_cast<XcbOfDisplay>(::dlsym(x11_xcb, "XGetXCBConnection"));
    probe.has_error = reinterpret_cast<XcbHasError>(::dlsym(xcb, "xcb_connection_has_error"));
    if (of_display && probe.has_error) probe.connection = of_display(info.info.x11.display);
}

int on_x_connection_lost(void*) {
    if (lost_action) lost_action();
    // Without an action: as the library itself would, without its long message.
    std::fputs("nimbaro: the window's connection to the display was lost\n", stderr);
    std::fflush(stderr);
    ::_exit(1);
}

}  // namespace

void check_window_connection(SDL_Window* window) {
    if (!probe.looked) find_probe(window);
    if (probe.connection && probe.has_error(probe.connection)) on_x_connection_lost(nullptr);
}

void on_window_connection_lost(std::function<void()> action) {
    lost_action = std::move(action);
}

void watch_window_connection() {
    // A write to a display that went away would otherwise end the process by SIGPIPE
    // before the library reports the lost connection, and the run's saves with it.
    std::signal(SIGPIPE, SIG_IGN);
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!x11) return;  // not X: nothing to hook
    if (auto set = reinterpret_cast<SetXIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler")))
        set(on_x_connection_lost);
    ::dlclose(x11);
}

}  // namespace app
