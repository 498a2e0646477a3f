// misc and math: operations selected by an option name. Both answer -1 where the
// option has no result of its own.
#include <algorithm>
#include <array>
#include <cstdio>

#include "devlib/screen.h"
#include "devlib/screen_map.h"
#include "devlib/scroll.h"
#include "platform/memory/device_map.h"
#include "scriptapi/api_context.h"
#include "scriptapi/console_cursor.h"
#include "scriptapi/heap_space.h"
#include "scriptapi/math_float.h"
#include "scriptapi/script_args.h"
#include "scriptapi/script_functions.h"

namespace scriptapi {

namespace {

enum MiscOption { SPACE, NUMCALC, EXIT, CURSEUR, TOSTR, CONT, PREC, SCROLLX, SCROLLY, MAP };
const char* const MISC_OPTIONS[] = {
    "space", "numcalc", "exit",    "curseur", "tostr", "cont",
    "prec",  "scrollx", "scrolly", "map",     nullptr,
};

enum MathOption { SIN, LN, EXP, SQRT, RACINE };
const char* const MATH_OPTIONS[] = {"sin", "ln", "exp", "sqrt", "racine", nullptr};

constexpr float NO_RESULT = -1.0f;
constexpr float NUMCALC_ID = 100.0f;
constexpr uint8_t SCROLL_EDGE_KEPT = 100;  // no colour: the pixels pushed out come round

// The system's display service steps the contrast: up with BL = 0, down with BL = 1.
void step_contrast(devlib::Device& d, int32_t step) {
    if (step != 1 && step != -1) return;
    platform::Registers regs;
    regs.set_ah(devlib::DISPLAY_SET_CONTRAST);
    regs.set_al(uint8_t(step));
    regs.set_bl(step == 1 ? 0 : 1);
    d.bus.interrupt(platform::VECTOR_DISPLAY_SERVICE, regs);
}

// The picture string's first 3072 bytes into the back planes; a shorter string is taken
// as if zero bytes followed it, and a value with no text loads nothing.
void load_picture_string(lua_State* L, devlib::Device& d) {
    size_t length = 0;
    const char* text = lua_tolstring(L, 2, &length);
    if (text == nullptr || d.mode.mono) return;
    std::array<uint8_t, devlib::GREY_PICTURE_BYTES> picture{};
    std::copy_n(text, std::min<size_t>(length, picture.size()), picture.begin());
    devlib::scr_load(d, picture);
}

int push_cursor(lua_State* L, const platform::Memory& mem) {
    ConsoleCursor cursor = read_console_cursor(mem);
    push_number(L, cursor.column + 1);
    push_number(L, cursor.row + 1);
    return 2;
}

int push_integer_text(lua_State* L, int32_t value) {
    char text[12];
    std::snprintf(text, sizeof text, "%ld", long(value));
    lua_pushstring(L, text);
    return 1;
}

}  // namespace

int script_misc(lua_State* L) {
    int option = luaL_checkoption(L, 1, "space", MISC_OPTIONS);
    InterpreterContext& ctx = interpreter_context(L);
    devlib::Device& d = ctx.device;
    int n = lua_gettop(L);
    float result = NO_RESULT;
    switch (option) {
        case SPACE:
            result = heap_space(heap_end_paragraphs(L));
            break;
        case NUMCALC:
            result = NUMCALC_ID;
            break;
        case EXIT:
            ctx.host.host_exit(0);  // never returns
            break;
        case CURSEUR:
            return push_cursor(L, d.mem());
        case TOSTR:
            return push_integer_text(L, arg_int32(L, 2));
        case CONT:
            step_contrast(d, arg_int32(L, 2));
            break;
        case PREC:
            // The core holds every precision above 25 at 25, so no text overruns its
            // 31 characters.
            ldev_set_precision(L, uint8_t(arg_int32(L, 2)));
            break;
        case SCROLLX:
        case SCROLLY: {
            int8_t distance = int8_t(arg_int(L, 2));
            uint8_t colour = n == 3 ? arg_byte(L, 3) : SCROLL_EDGE_KEPT;
            if (option == SCROLLX) {
                devlib::scr_scrollx(d, distance, colour);
            } else {
                devlib::scr_scrolly(d, distance, colour);
            }
            break;
        }
        case MAP:
            load_picture_string(L, d);
            break;
    }
    push_number(L, result);
    return 1;
}

int script_math(lua_State* L) {
    int option = luaL_checkoption(L, 1, "sqrt", MATH_OPTIONS);
    float x = arg_number(L, 2);
    float result = NO_RESULT;
    switch (option) {
        case LN:
            result = math_ln(x);
            break;
        case EXP:
            result = math_exp(x);
            break;
        case SQRT:
        case RACINE:
            result = math_sqrt(x);
            break;
        default:  // "sin" is accepted and computes nothing
            break;
    }
    push_number(L, result);
    return 1;
}

}  // namespace scriptapi
