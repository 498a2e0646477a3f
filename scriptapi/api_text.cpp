// print, curseur, print2 and letter.
#include "devlib/font.h"
#include "devlib/screen_map.h"
#include "devlib/text.h"
#include "scriptapi/api_context.h"
#include "scriptapi/console_cursor.h"
#include "scriptapi/script_args.h"
#include "scriptapi/script_functions.h"
#include "scriptapi/text8.h"

namespace scriptapi {

namespace {

// One value of print: strings and numbers as their text, nil and booleans as words,
// every other type nothing.
void print_value(lua_State* L, ScriptHost& host, int i) {
    switch (lua_type(L, i)) {
        case LUA_TSTRING:
        case LUA_TNUMBER:
            // The fixed "%s" keeps percent signs in a script's string from being read as
            // conversions.
            host.console_printf("%s", lua_tostring(L, i));
            break;
        case LUA_TNIL:
            host.console_printf("nil");
            break;
        case LUA_TBOOLEAN:
            host.console_printf(lua_toboolean(L, i) ? "true" : "false");
            break;
        default:
            break;
    }
}

}  // namespace

// Values go out in argument order with no separator or newline added, so print("a", 1) writes a1.
int script_print(lua_State* L) {
    InterpreterContext& ctx = interpreter_context(L);
    if (!ctx.device.mode.mono) return 0;
    int n = lua_gettop(L);
    for (int i = 1; i <= n; ++i) print_value(L, ctx.host, i);
    return 0;
}

int script_curseur(lua_State* L) {
    devlib::Device& d = interpreter_context(L).device;
    if (!d.mode.mono || lua_gettop(L) != 2) return 0;
    // Scripts give row then column, both 0-based, while misc "curseur" answers column then row,
    // both 1-based. A position read there must be swapped and lowered by 1 before it is passed
    // here.
    set_console_cursor(d, uint8_t(arg_coordinate(L, 1)), uint8_t(arg_coordinate(L, 2)));
    return 0;
}

// A fourth argument that is neither string nor number has no text: nothing is drawn.
int script_print2(lua_State* L) {
    devlib::Device& d = interpreter_context(L).device;
    // The masks wrap the position instead of refusing it: x = 130 draws at 2, and x = -1 at 127.
    uint16_t x = uint16_t(arg_coordinate(L, 1) & 127);
    uint16_t y = uint16_t(arg_coordinate(L, 2) & 63);
    // The mask also bounds the table index, so mode 5 selects entry 1.
    uint8_t flags = PRINT2_MODE_FLAGS[arg_coordinate(L, 3) & 3];
    const char* text = lua_tostring(L, 4);
    if (text != nullptr && !d.mode.mono) {
        scr_text8(d, x, y, text, flags, devlib::BACK_PLANE0_SEG);
    }
    return 0;
}

int script_letter(lua_State* L) {
    devlib::Device& d = interpreter_context(L).device;
    if (d.mode.mono) return 0;
    // Unlike print2, the coordinates are passed on without a mask.
    int16_t x = arg_coordinate(L, 1), y = arg_coordinate(L, 2);
    // The Lua type decides, not the content: the string "12" is drawn by scr_text, the number 12
    // by scr_number after a 32-bit integer conversion.
    switch (lua_type(L, 3)) {
        case LUA_TSTRING:
            devlib::scr_text(d, x, y, lua_tostring(L, 3), devlib::GlyphSource::font_area(d.mem()));
            break;
        case LUA_TNUMBER:
            devlib::scr_number(d, x, y, arg_int32(L, 3), devlib::GlyphSource::font_area(d.mem()));
            break;
        default:
            break;
    }
    return 0;
}

}  // namespace scriptapi
