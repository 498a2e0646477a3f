/*
 * Shows the LCD and a status bar in an SDL2 window and turns window events into key presses. SDL
 * is reached through a table of function pointers filled on first use; load_sdl must have
 * succeeded before sdl() is called, which start_video sees to for the code after it.
 * WindowDisplay::open starts the video, then creates window, renderer and two textures in that
 * order. Each draw refills the LCD texture, clears the frame, copies the bar and the picture to
 * the places window_layout gives, and presents them.
 */
#include "app/frontend/window_display.h"
#include "app/image/runtime_library.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/frontend/lcd_tint.h"
#include "app/frontend/status_bar.h"
#include "app/frontend/status_line.h"
#include "app/frontend/window_connection.h"
#include "app/frontend/window_layout.h"

namespace app {

namespace {

// SDL and what it pulls in (X11, Wayland, sound) are loaded when a window is first
// wanted, not at start: headless and terminal runs never map them.
#define NIMBARO_SDL_FUNCTIONS(X)  \
    X(SDL_CreateRenderer)         \
    X(SDL_CreateTexture)          \
    X(SDL_CreateWindow)           \
    X(SDL_DestroyRenderer)        \
    X(SDL_DestroyTexture)         \
    X(SDL_DestroyWindow)          \
    X(SDL_GetDesktopDisplayMode)  \
    X(SDL_GetDisplayUsableBounds) \
    X(SDL_GetError)               \
    X(SDL_GetRendererOutputSize)  \
    X(SDL_InitSubSystem)          \
    X(SDL_LockTexture)            \
    X(SDL_PollEvent)              \
    X(SDL_QuitSubSystem)          \
    X(SDL_RenderClear)            \
    X(SDL_RenderCopy)             \
    X(SDL_RenderPresent)          \
    X(SDL_RenderSetIntegerScale)  \
    X(SDL_RenderSetLogicalSize)   \
    X(SDL_SetHintWithPriority)    \
    X(SDL_SetRenderDrawColor)     \
    X(SDL_SetTextureScaleMode)    \
    X(SDL_SetWindowMinimumSize)   \
    X(SDL_SetWindowTitle)         \
    X(SDL_UnlockTexture)          \
    X(SDL_WasInit)

// One pointer per name in the list, typed from SDL's own declaration, so a call through it is
// checked like a direct one. A function used below has to be in the list first.
struct Sdl {
#define NIMBARO_SDL_POINTER(name) decltype(&::name) name = nullptr;
    NIMBARO_SDL_FUNCTIONS(NIMBARO_SDL_POINTER)
#undef NIMBARO_SDL_POINTER
};

constexpr const char* SDL_LIBRARY = "libSDL2-2.0.so.0";

// The functions, or null with the reason in why. Loaded once; the library stays.
const Sdl* load_sdl(std::string& why) {
    static Sdl functions;
    // A static initialiser runs once, so a failure is remembered too: later calls report the same
    // reason without trying the library again.
    static const std::string failure =
        load_runtime_library(SDL_LIBRARY, [](const SymbolLookup& symbol) {
#define NIMBARO_SDL_RESOLVE(name) \
    functions.name = reinterpret_cast<decltype(&::name)>(symbol(#name));
            NIMBARO_SDL_FUNCTIONS(NIMBARO_SDL_RESOLVE)
#undef NIMBARO_SDL_RESOLVE
        });
    if (!failure.empty()) {
        why = failure;
        return nullptr;
    }
    return &functions;
}

// Only reached once a window is open, so the library is loaded.
const Sdl& sdl() {
    std::string unused;
    return *load_sdl(unused);
}

constexpr std::array<uint8_t, 3> BORDER_RGB{40, 44, 48};
// The window layout and the bar's picture each have their own row constant; if they differed, the
// bar would be stretched.
static_assert(StatusBarPicture::LCD_ROWS == STATUS_BAR_LCD_ROWS);

// Gives the name under which a key is handed to host_key_down and host_key_up. Keypad digits and
// signs share the names of the main keys, and an empty result means the key is ignored.
std::string host_key_name(const SDL_Keysym& key) {
    switch (key.sym) {
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            return "Enter";
        case SDLK_BACKSPACE:
            return "Backspace";
        case SDLK_ESCAPE:
            return "Escape";
        case SDLK_TAB:
            return "Tab";
        case SDLK_SPACE:
            return "Space";
        case SDLK_UP:
            return "Up";
        case SDLK_DOWN:
            return "Down";
        case SDLK_LEFT:
            return "Left";
        case SDLK_RIGHT:
            return "Right";
        case SDLK_HOME:
            return "Home";
        case SDLK_END:
            return "End";
        case SDLK_PAGEUP:
            return "PageUp";
        case SDLK_PAGEDOWN:
            return "PageDown";
        case SDLK_INSERT:
            return "Insert";
        case SDLK_DELETE:
            return "Delete";
        case SDLK_PAUSE:
            return "Pause";
        case SDLK_HASH:
            return "Hash";
        case SDLK_KP_0:
            return "0";
        case SDLK_KP_1:
            return "1";
        case SDLK_KP_2:
            return "2";
        case SDLK_KP_3:
            return "3";
        case SDLK_KP_4:
            return "4";
        case SDLK_KP_5:
            return "5";
        case SDLK_KP_6:
            return "6";
        case SDLK_KP_7:
            return "7";
        case SDLK_KP_8:
            return "8";
        case SDLK_KP_9:
            return "9";
        case SDLK_KP_PERIOD:
            return ".";
        case SDLK_KP_PLUS:
            return "+";
        case SDLK_KP_MINUS:
            return "-";
        case SDLK_KP_MULTIPLY:
            return "*";
        case SDLK_KP_DIVIDE:
            return "/";
        default:
            break;
    }
    // SDL numbers F1 to F12 consecutively, so the distance from F1 gives the number: for F5 it is
    // 4, plus 1, hence "F5".
    if (key.sym >= SDLK_F1 && key.sym <= SDLK_F12)
        return "F" + std::to_string(key.sym - SDLK_F1 + 1);
    // Other printable ASCII keys are named by their own character. Space, Hash and Delete have
    // already returned above, and the range check keeps SDL's large codes for special keys from
    // being cut down to a char.
    if (key.sym > ' ' && key.sym < 0x7F) return std::string(1, char(key.sym));
    return {};
}

std::string window_title(const DisplayStatus& status) {
    std::string title = "nimbaro";
    if (!status.program.empty()) title += " - " + status.program;
    if (!status.script.empty()) title += " - " + status.script;
    if (status.paused) title += " (paused)";
    if (status.fast_forward) title += " (fast)";
    return title;
}

// A variable that is set but empty counts as not set, so callers need to test only for null.
const char* variable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

bool display_named() {
    return variable("DISPLAY") || variable("WAYLAND_DISPLAY");
}

// SDL's video on the display the environment names. Left to itself SDL falls back to
// drivers that show nothing (offscreen), which would make a window nobody can see: only
// the drivers of the named displays are tried, unless SDL_VIDEODRIVER chooses.
bool start_video(std::string& why) {
    if (!load_sdl(why)) {
        why = "cannot open a window: " + why;
        return false;
    }
    // Already started, for instance by an earlier window_available: SDL counts its starts, and one
    // more here would outlast the single SDL_QuitSubSystem in the destructor.
    if (sdl().SDL_WasInit(SDL_INIT_VIDEO)) return true;
    const bool chosen = variable("SDL_VIDEODRIVER") != nullptr;
    if (!chosen) {
        std::string drivers;
        if (variable("WAYLAND_DISPLAY")) drivers = "wayland";
        // With both variables set the list is "wayland,x11", which SDL tries in that order; with
        // DISPLAY alone it is "x11".
        if (variable("DISPLAY")) drivers += drivers.empty() ? "x11" : ",x11";
        sdl().SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers.c_str(), SDL_HINT_OVERRIDE);
    }
    // The stop signals are the session's (stop_signals.h): SDL's own handlers would turn
    // SIGTERM into a window close and lose its exit status.
    sdl().SDL_SetHintWithPriority(SDL_HINT_NO_SIGNAL_HANDLERS, "1", SDL_HINT_OVERRIDE);
    // Both hints must be set by now, since SDL reads them while the video starts.
    if (sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
    const char* name =
        variable("WAYLAND_DISPLAY") ? variable("WAYLAND_DISPLAY") : variable("DISPLAY");
    // A driver chosen by the user can fail for reasons unrelated to a display name, so SDL's own
    // error is given then; otherwise the message names the display, Wayland's first.
    why = chosen ? std::string("cannot open a window: ") + sdl().SDL_GetError()
                 : std::string("cannot open display ") + (name ? name : "");
    return false;
}

// The scale that fits the screen the window opens on (the first one, where a centred
// window goes).
int screen_scale() {
    // Prefers the usable area, which leaves out panels and docks, then the full desktop size, then
    // START_SCALE when neither is known. opening_scale takes off a tenth for the frame: a room of
    // 1920 x 1080 counts as 1728 x 972 before it is divided by the LCD's size.
    SDL_Rect room{};
    if (sdl().SDL_GetDisplayUsableBounds(0, &room) != 0 || room.w <= 0 || room.h <= 0) {
        SDL_DisplayMode mode{};
        if (sdl().SDL_GetDesktopDisplayMode(0, &mode) != 0) return WindowDisplay::START_SCALE;
        room.w = mode.w;
        room.h = mode.h;
    }
    return opening_scale(room.w, room.h, WindowDisplay::START_SCALE);
}

}  // namespace

bool window_available(std::string& why) {
    if (!display_named()) {
        why = "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    return start_video(why);
}

WindowDisplay::WindowDisplay(KeyMap keys, const SessionLabel& label)
    : InteractiveDisplay(std::move(keys), label) {}

std::unique_ptr<WindowDisplay> WindowDisplay::open(KeyMap keys, const SessionLabel& label,
                                                   std::string& why) {
    if (!window_available(why)) return nullptr;
    // From here the object owns whatever gets created and the video start itself: a return of null
    // below runs the destructor, which releases just the parts that exist.
    std::unique_ptr<WindowDisplay> d(new WindowDisplay(std::move(keys), label));
    const int scale = screen_scale();
    d->window_ = sdl().SDL_CreateWindow(
        "nimbaro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, platform::LCD_WIDTH * scale,
        (platform::LCD_HEIGHT + STATUS_BAR_LCD_ROWS) * scale, SDL_WINDOW_RESIZABLE);
    if (d->window_) d->renderer_ = sdl().SDL_CreateRenderer(d->window_, -1, 0);
    if (d->renderer_) {
        // Kept at the LCD's own size, three bytes a pixel; scaling is left to SDL_RenderCopy, so a
        // resize needs no new texture. Streaming access is what allows the lock in draw.
        d->texture_ = sdl().SDL_CreateTexture(d->renderer_, SDL_PIXELFORMAT_RGB24,
                                              SDL_TEXTUREACCESS_STREAMING, platform::LCD_WIDTH,
                                              platform::LCD_HEIGHT);
        d->bar_.texture = sdl().SDL_CreateTexture(
            d->renderer_, SDL_PIXELFORMAT_RGB24, SDL_TEXTUREACCESS_STREAMING,
            StatusBarPicture::WIDTH, StatusBarPicture::HEIGHT);
    }
    // A failed window or renderer leaves both textures null, so this one test covers all four
    // steps. The error is read before the return, because destroying the object makes further SDL
    // calls.
    if (!d->texture_ || !d->bar_.texture) {
        why = std::string("cannot open a window: ") + sdl().SDL_GetError();
        return nullptr;
    }
    sdl().SDL_SetWindowMinimumSize(d->window_, MINIMUM_WIDTH, MINIMUM_HEIGHT);
    // Has to follow the window's creation: the hook looks only for an X library that is already
    // loaded.
    watch_window_connection();
    return d;
}

WindowDisplay::~WindowDisplay() {
    // Textures go before the renderer, which would free them itself and leave these pointers
    // dangling, and the renderer goes before its window. The tests are for an open that failed
    // halfway.
    if (bar_.texture) sdl().SDL_DestroyTexture(bar_.texture);
    if (texture_) sdl().SDL_DestroyTexture(texture_);
    if (renderer_) sdl().SDL_DestroyRenderer(renderer_);
    if (window_) sdl().SDL_DestroyWindow(window_);
    sdl().SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void WindowDisplay::poll_input(platform::Machine& machine) {
    // Asked before events are read, so a connection that failed during the last draw is noticed at
    // the next poll.
    check_window_connection(window_);
    SDL_Event event;
    while (sdl().SDL_PollEvent(&event)) {
        switch (event.type) {
            case SDL_QUIT:
                // Leaves the loop by exception; events still queued are not handled.
                throw UserStop{};
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // The system's auto-repeat sends more key-downs while a key is held; dropping them
                // makes a held key one press and one release.
                if (event.key.repeat) break;
                if (const std::string name = host_key_name(event.key.keysym); name.empty())
                    break;
                else if (event.type == SDL_KEYDOWN)
                    host_key_down(machine, name);
                else
                    host_key_up(machine, name);
                break;
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST)
                    release_all_keys(machine);  // keys let go elsewhere send no release
                break;
            default:
                break;
        }
    }
}

void WindowDisplay::draw(const platform::Machine& machine, const DisplayStatus& status) {
    const std::string title = window_title(status);
    // The title is compared with the last one set, so the window system is called only when the
    // program, script or run state changes.
    if (title != title_) {
        sdl().SDL_SetWindowTitle(window_, title.c_str());
        title_ = title;
    }
    const platform::LcdImage image = machine.lcd().render_blended();
    void* pixels = nullptr;
    int pitch = 0;
    // On failure this frame is skipped before anything is cleared, and the window keeps its
    // previous picture.
    if (sdl().SDL_LockTexture(texture_, nullptr, &pixels, &pitch) != 0) return;
    for (int y = 0; y < platform::LCD_HEIGHT; ++y) {
        // The pitch is the length of a texture row in bytes and may be more than 3 * LCD_WIDTH, so
        // rows are found through it and not by packing pixels.
        uint8_t* row = static_cast<uint8_t*>(pixels) + y * pitch;
        for (int x = 0; x < platform::LCD_WIDTH; ++x) {
            const std::array<uint8_t, 3> rgb =
                lcd_tint(image[size_t(y * platform::LCD_WIDTH + x)], status.contrast_level);
            std::copy(rgb.begin(), rgb.end(), row + 3 * x);
        }
    }
    sdl().SDL_UnlockTexture(texture_);
    sdl().SDL_SetRenderDrawColor(renderer_, BORDER_RGB[0], BORDER_RGB[1], BORDER_RGB[2], 255);
    // The whole frame is cleared each time, because SDL does not promise that the last picture
    // survives a present. It also paints the borders, so it must come before both copies.
    sdl().SDL_RenderClear(renderer_);
    int width = 0, height = 0;
    // Asked at every draw, so a resize takes effect with the next picture and needs no event
    // handling.
    sdl().SDL_GetRendererOutputSize(renderer_, &width, &height);
    const WindowLayout layout = window_layout(width, height);
    draw_status_bar_into(layout.bar, status);
    const PictureRect& place = layout.picture;
    // Scaled down, neighbouring pixels are blended rather than some of them dropped.
    const bool shrunk = place.width < platform::LCD_WIDTH;
    sdl().SDL_SetTextureScaleMode(texture_, shrunk ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    sdl().SDL_RenderCopy(renderer_, texture_, nullptr, &target);
    sdl().SDL_RenderPresent(renderer_);
}

// The bar's text changes a few times a second at most: its picture is made again only
// then.
void WindowDisplay::draw_status_bar_into(const PictureRect& place, const DisplayStatus& status) {
    // The bar can end up without rows: a block shrunk to a height of 1 gives that row to the
    // picture and 0 to the bar.
    if (place.height <= 0) return;
    const std::vector<std::string> lines =
        status.figures
            ? status_lines(*status.figures, StatusBarPicture::COLUMNS, StatusBarPicture::LINES)
            : std::vector<std::string>{};
    // `drawn` matters for the first call: without figures the lines are empty and equal to the
    // initial ones, so the texture would otherwise be shown before it was ever filled.
    if (lines != bar_.lines || !bar_.drawn) {
        const StatusBarPicture picture = draw_status_bar(lines);
        void* pixels = nullptr;
        int pitch = 0;
        // Returns before the lines are remembered, so the next draw tries again; this frame goes
        // without its bar.
        if (sdl().SDL_LockTexture(bar_.texture, nullptr, &pixels, &pitch) != 0) return;
        for (int y = 0; y < StatusBarPicture::HEIGHT; ++y)
            std::copy_n(picture.rgb.data() + size_t(y * StatusBarPicture::WIDTH * 3),
                        StatusBarPicture::WIDTH * 3, static_cast<uint8_t*>(pixels) + y * pitch);
        sdl().SDL_UnlockTexture(bar_.texture);
        // Recorded only after the upload, so these always describe what the texture holds.
        bar_.lines = lines;
        bar_.drawn = true;
    }
    // Its pixels are half the picture's: whole ones at an even scale.
    const bool whole =
        place.width >= StatusBarPicture::WIDTH && place.width % StatusBarPicture::WIDTH == 0;
    // At twice StatusBarPicture::WIDTH the remainder is 0 and pixels are copied sharp; at one and
    // a half times it is not, and blending avoids columns of uneven width.
    sdl().SDL_SetTextureScaleMode(bar_.texture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const SDL_Rect target{place.x, place.y, place.width, place.height};
    sdl().SDL_RenderCopy(renderer_, bar_.texture, nullptr, &target);
}

}  // namespace app
