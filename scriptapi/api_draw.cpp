// pixl, tstpixel, ligne, fill, copypage and setcolor.
//
// Pages given by a script are checked before they reach a device routine: in mono mode
// a page outside 0..6 makes pixl and ligne draw nothing and tstpixel read 0, because
// the routines would address memory past the seven screen pages.
#include <algorithm>
#include <utility>

#include "devlib/fills.h"
#include "devlib/lines.h"
#include "devlib/pixels.h"
#include "devlib/screen.h"
#include "devlib/screen_map.h"
#include "scriptapi/api_context.h"
#include "scriptapi/script_args.h"
#include "scriptapi/script_functions.h"

namespace scriptapi {

namespace {

constexpr int16_t LAST_COLUMN = 127;
constexpr int16_t LAST_ROW = 63;

bool is_page(uint8_t page) {
    return page < devlib::PAGE_COUNT;
}

// 1-based script coordinates wrap around the picture.
int16_t wrapped_x(lua_State* L, int i) {
    return int16_t(arg_coordinate(L, i) & LAST_COLUMN);
}
int16_t wrapped_y(lua_State* L, int i) {
    return int16_t(arg_coordinate(L, i) & LAST_ROW);
}

// ligne clamps at the far edges, as the device does, and also at the near edge, where
// the device would hand the routines an address outside the screen.
int16_t clamped(lua_State* L, int i, int16_t last) {
    return std::clamp<int16_t>(arg_coordinate(L, i), 0, last);
}

struct Corners {
    int16_t x1, y1, x2, y2;
};

// A filled box with its border drawn over the edge, unless the border has the fill's
// colour. The border's horizontal runs take the colour sign-extended, its vertical runs
// its low byte, so a border colour of 128..255 inverts at the top and bottom only.
void draw_box(devlib::Device& d, Corners c, uint8_t border, int16_t fill) {
    if (c.x1 > c.x2) std::swap(c.x1, c.x2);
    if (c.y1 > c.y2) std::swap(c.y1, c.y2);
    devlib::scr_box(d, c.x1, c.y1, c.x2, c.y2, fill);
    int16_t run_colour = int16_t(int8_t(border));
    if (run_colour == fill) return;
    devlib::scr_hline(d, c.x1, c.x2, c.y1, run_colour);
    devlib::scr_vline(d, c.x2, c.y1, c.y2, border);
    devlib::scr_hline(d, c.x1, c.x2, c.y2, run_colour);
    devlib::scr_vline(d, c.x1, c.y1, c.y2, border);
}

}  // namespace

int script_pixl(lua_State* L) {
    int n = lua_gettop(L);
    if (n != 3 && n != 4) return 0;
    devlib::Device& d = interpreter_context(L).device;
    int16_t x = wrapped_x(L, 1), y = wrapped_y(L, 2);
    uint8_t colour = arg_byte(L, 3);
    uint8_t page = n == 4 ? arg_byte(L, 4) : 0;
    if (!d.mode.mono) {
        devlib::scr_pixel(d, x, y, colour);
    } else if (is_page(page)) {
        devlib::mono_setpixel(d, x, y, page, colour);
    }
    return 0;
}

int script_tstpixel(lua_State* L) {
    devlib::Device& d = interpreter_context(L).device;
    int16_t x = wrapped_x(L, 1), y = wrapped_y(L, 2);
    uint8_t level = 0;
    if (!d.mode.mono) {
        level = devlib::scr_getpixel(d, x, y);
    } else {
        uint8_t page = lua_gettop(L) == 3 ? arg_byte(L, 3) : 0;
        if (is_page(page)) level = devlib::mono_getpixel(d, x, y, page);
    }
    push_number(L, level);
    return 1;
}

int script_ligne(lua_State* L) {
    int n = lua_gettop(L);
    devlib::Device& d = interpreter_context(L).device;
    Corners c{clamped(L, 1, LAST_COLUMN), clamped(L, 2, LAST_ROW), clamped(L, 3, LAST_COLUMN),
              clamped(L, 4, LAST_ROW)};
    if (n == 6 && !d.mode.mono) {
        draw_box(d, c, arg_byte(L, 5), arg_int(L, 6));
        return 0;
    }
    // The fifth argument is the colour in grey mode and the page in mono mode.
    uint8_t colour = n == 5 ? arg_byte(L, 5) : 0;
    if (d.mode.mono && !is_page(colour)) return 0;
    devlib::scr_line(d, uint8_t(c.x1), uint8_t(c.y1), uint8_t(c.x2), uint8_t(c.y2), colour);
    return 0;
}

int script_fill(lua_State* L) {
    devlib::Device& d = interpreter_context(L).device;
    if (lua_gettop(L) == 1 && !d.mode.mono) devlib::scr_fill(d, uint16_t(arg_int(L, 1)));
    return 0;
}

int script_copypage(lua_State* L) {
    int n = lua_gettop(L);
    InterpreterContext& context = interpreter_context(L);
    devlib::Device& d = context.device;
    if (n == 1 && !d.mode.mono) {
        if (lua_toboolean(L, 1)) {
            devlib::scr_restoreplanes(d, context.plane_saves);
        } else {
            devlib::scr_saveplanes(d, context.plane_saves);
        }
    } else if (n == 2 && d.mode.mono) {
        uint8_t source = arg_byte(L, 1), destination = arg_byte(L, 2);
        if (is_page(source) && is_page(destination)) {
            devlib::scr_copypage(d, source, destination);
        }
    }
    return 0;
}

int script_setcolor(lua_State* L) {
    if (lua_gettop(L) != 1) return 0;
    devlib::Device& d = interpreter_context(L).device;
    bool grey = lua_toboolean(L, 1);
    if (grey && d.mode.mono) {
        devlib::scr_setmode(d, 1);
    } else if (!grey && !d.mode.mono) {
        devlib::scr_setmode(d, 0);
    }
    return 0;
}

}  // namespace scriptapi
