// Table sizes for getn/setn and the table library's moves, done on the table itself
// rather than through the stack API. Every step allocates, checks the collector and
// sets barriers exactly where the API calls they replace would, so the device's byte
// counts and the collector's pace are the same; only the work around them is gone.
#include <cstring>

#include "ldevice.h"
#include "ldevvm.h"
#include "lgc.h"
#include "lobject.h"
#include "lstate.h"
#include "lstring.h"
#include "ltable.h"

namespace {

constexpr const char* SIZES_KEY = "LUA_SIZES";

Table* table_at(lua_State* L, int t) {
    api_check(L, t > 0 && L->base + t - 1 < L->top);
    const TValue* o = L->base + (t - 1);
    api_check(L, ttistable(o));
    return hvalue(o);
}

// The integer a value gives when it is a number, else -1.
int number_or_minus_one(const TValue* v) {
    if (!ttisnumber(v)) return -1;
    lua_Integer n;
    lua_number2integer(n, nvalue(v));
    return int(n);
}

// The string "n" the way pushing it would make it: the collector checked first, then
// the string interned (created when no other holds it, revived when about to be swept).
TString* key_n(lua_State* L) {
    luaC_checkGC(L);
    return luaS_newliteral(L, "n");
}

int field_n(lua_State* L, Table* t) {
    return number_or_minus_one(luaH_getstr(t, key_n(L)));
}

// "LUA_SIZES", made on first use: its own metatable with weak keys and values, kept in
// the registry under that name. Once made it stays there, so the state keeps where it is.
Table* sizes_table(lua_State* L) {
    LdevGlobal& dev = G(L)->dev;
    if (dev.sizes) return dev.sizes;
    lua_getfield(L, LUA_REGISTRYINDEX, SIZES_KEY);
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        lua_setmetatable(L, -2);
        lua_pushliteral(L, "kv");
        lua_setfield(L, -2, "__mode");
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, SIZES_KEY);
    }
    Table* sizes = ttistable(L->top - 1) ? hvalue(L->top - 1) : nullptr;
    lua_pop(L, 1);
    dev.sizes = sizes;
    return sizes;
}

// t[to] = t[from] raw, the value held on the stack while t[to] may grow the table.
void move_one(lua_State* L, Table* t, int from, int to) {
    setobj2s(L, L->top, luaH_getnum(t, from));
    L->top++;  // a C function always has room for one more
    setobj2t(L, luaH_setnum(L, t, to), L->top - 1);
    luaC_barriert(L, t, L->top - 1);
    L->top--;
}

// The barriers of values just moved within the array part, as storing them one by one
// would set them: the first white value in a black table makes it grey again.
void barriers_for_range(lua_State* L, Table* t, const TValue* first, int count) {
    if (!isblack(obj2gco(t))) return;
    for (int i = 0; i < count; ++i)
        if (valiswhite(first + i)) {
            luaC_barrierback(L, t);
            return;
        }
}

}  // namespace

int ldev_table_size(lua_State* L, int t) {
    Table* h = table_at(L, t);
    int n = field_n(L, h);
    if (n >= 0) return n;
    Table* sizes = sizes_table(L);
    if (sizes) {
        n = number_or_minus_one(luaH_get(sizes, L->base + (t - 1)));
        if (n >= 0) return n;
    }
    return int(luaH_getn(h));
}

void ldev_set_table_size(lua_State* L, int t, int n) {
    Table* h = table_at(L, t);
    if (field_n(L, h) >= 0) {
        TValue size;
        setnvalue(&size, lua_Number(n));
        setobj2t(L, luaH_setstr(L, h, key_n(L)), &size);
        return;
    }
    Table* sizes = sizes_table(L);
    if (!sizes) return;
    // The new entry may grow the table, and the collector may run meanwhile: it finds
    // on the stack what it always found there (the size table, t and the size), so it
    // marks in the same order and keeps the same pace.
    sethvalue(L, L->top, sizes);
    setobj2s(L, L->top + 1, L->base + (t - 1));
    setnvalue(L->top + 2, lua_Number(n));
    L->top += 3;
    setobj2t(L, luaH_set(L, sizes, L->top - 2), L->top - 1);
    L->top -= 3;
}

void ldev_table_move_up(lua_State* L, int t, int pos, int e) {
    Table* h = table_at(L, t);
    if (pos >= 1 && e > pos && e <= h->sizearray) {
        TValue* a = h->array;
        std::memmove(a + pos, a + pos - 1, sizeof(TValue) * size_t(e - pos));
        barriers_for_range(L, h, a + pos, e - pos);
        return;
    }
    for (int i = e; i > pos; --i) move_one(L, h, i - 1, i);
}

void ldev_table_move_down(lua_State* L, int t, int pos, int e) {
    Table* h = table_at(L, t);
    if (pos >= 1 && e > pos && e <= h->sizearray) {
        TValue* a = h->array;
        std::memmove(a + pos - 1, a + pos, sizeof(TValue) * size_t(e - pos));
        barriers_for_range(L, h, a + pos - 1, e - pos);
        return;
    }
    for (int i = pos; i < e; ++i) move_one(L, h, i + 1, i);
}
