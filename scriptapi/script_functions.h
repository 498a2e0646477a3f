#pragma once
// The 17 functions of the table g, each a native function without upvalues.

#include "scriptapi/lua_api.h"

namespace scriptapi {

// Drawing.
int script_pixl(lua_State* L);
int script_tstpixel(lua_State* L);
int script_ligne(lua_State* L);
int script_fill(lua_State* L);
int script_copypage(lua_State* L);
int script_setcolor(lua_State* L);
// Text.
int script_print(lua_State* L);
int script_curseur(lua_State* L);
int script_print2(lua_State* L);
int script_letter(lua_State* L);
// Input and timing.
int script_inputnum(lua_State* L);
int script_wait(lua_State* L);
int script_random(lua_State* L);
// System services and arithmetic.
int script_misc(lua_State* L);
int script_math(lua_State* L);
// Pictures and save slots.
int script_picture(lua_State* L);
int script_save(lua_State* L);

}  // namespace scriptapi
