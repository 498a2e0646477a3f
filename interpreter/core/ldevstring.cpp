// string.byte(s, i) for one byte inside s and string.char(c) for one byte, their
// operands read straight from the caller's frame: the calls of loops that scan or build
// a text a character at a time, which through the stack API cost several times the work
// of the byte itself. What they allocate, and when the collector is checked, is what
// the stack API would do.
#include <cstddef>

#include "ldevice.h"
#include "lgc.h"
#include "lobject.h"
#include "lstate.h"
#include "lstring.h"

bool ldev_push_byte_of(lua_State* L) {
    if (L->top - L->base != 2) return false;
    const TValue* s = L->base;
    const TValue* i = L->base + 1;
    if (!ttisstring(s) || !ttisnumber(i)) return false;
    const TString* ts = rawtsvalue(s);
    const size_t length = ts->tsv.len;
    lua_Integer at;
    lua_number2integer(at, nvalue(i));  // as lua_tointeger converts it
    ptrdiff_t pos = at;
    if (pos < 0) pos += ptrdiff_t(length) + 1;
    if (pos < 1 || size_t(pos) > length) return false;
    setnvalue(L->top, cast_num(static_cast<unsigned char>(getstr(ts)[pos - 1])));
    api_check(L, L->top < L->ci->top);
    L->top++;
    return true;
}

bool ldev_push_char_of(lua_State* L) {
    if (L->top - L->base != 1 || !ttisnumber(L->base)) return false;
    lua_Integer c;
    lua_number2integer(c, nvalue(L->base));  // as lua_tointeger converts it
    if (static_cast<unsigned char>(c) != c) return false;
    const char byte = static_cast<char>(c);
    luaC_checkGC(L);  // then the string, as lua_pushlstring makes it
    setsvalue2s(L, L->top, luaS_newlstr(L, &byte, 1));
    api_check(L, L->top < L->ci->top);
    L->top++;
    return true;
}
