// string.byte(s, i) for one byte inside s, read straight from the caller's frame: the
// call of text-scanning loops, which through the stack API costs several times the
// work of the byte itself. Allocates nothing, so the collector sees no difference.
#include <cstddef>

#include "ldevice.h"
#include "lobject.h"
#include "lstate.h"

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
