// Raw reads of a Lua state for the debugger (ldevdebug.h).
#include "ldevdebug.h"

#include <cstring>

#include "ldebug.h"
#include "ldevvm.h"
#include "lfunc.h"
#include "lobject.h"
#include "lstate.h"
#include "ltable.h"

namespace {

// Without the device heap an address is just the low 16 bits of the host pointer. With it, an
// object's offset into the arena is divided by 4, so one that lies 400 bytes in gets address 100.
// The main thread has its own stored address and must be tested before that subtraction.
uint16_t address_of(lua_State* L, const void* p) {
    const global_State* g = G(L);
    if (!g->dev.heap) return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(p));
    if (p == g->mainthread) return g->dev.main_address;
    return static_cast<uint16_t>((static_cast<const unsigned char*>(p) - g->dev.arena) / 4);
}

LdevDebugValue value_of(lua_State* L, const TValue* o) {
    LdevDebugValue v;
    v.type = ttype(o);
    switch (v.type) {
        case LUA_TBOOLEAN:
            v.boolean = bvalue(o) != 0;
            break;
        case LUA_TNUMBER:
            v.number = static_cast<float>(nvalue(o));
            break;
        case LUA_TSTRING:
            v.bytes = svalue(o);
            v.length = tsvalue(o)->len;
            v.object = gcvalue(o);
            break;
        case LUA_TLIGHTUSERDATA:
            v.object = pvalue(o);
            v.address = static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pvalue(o)));
            break;
        case LUA_TFUNCTION: {
            const Closure* cl = clvalue(o);
            v.object = cl;
            v.address = address_of(L, cl);
            v.native = cl->c.isC != 0;
            // Only a Lua closure has a prototype to take the line from, so the isC test must come
            // first.
            if (!v.native) v.line_defined = cl->l.p->linedefined;
            break;
        }
        case LUA_TUSERDATA:
            v.object = rawuvalue(o);
            // The address given is 10 above that of the Udata object, while `object` stays the
            // object itself, the identity that key lookups compare.
            v.address = static_cast<uint16_t>(address_of(L, rawuvalue(o)) + 10);
            break;
        case LUA_TNIL:
            break;
        default:  // tables, threads
            v.object = gcvalue(o);
            v.address = address_of(L, gcvalue(o));
            break;
    }
    return v;
}

// The Lua function at call level `ci', when there is one.
CallInfo* lua_level(lua_State* L, int ci) {
    // Levels count up from base_ci: with L->ci three above it, 0 to 3 are valid.
    if (ci < 0 || L->base_ci + ci > L->ci) return nullptr;
    CallInfo* info = L->base_ci + ci;
    // The slot need not hold a function at the base level, so its type is tested before it is read
    // as a closure.
    if (!ttisfunction(info->func) || clvalue(info->func)->c.isC) return nullptr;
    return info;
}

int current_pc(lua_State* L, CallInfo* ci) {
    // The running level keeps its position in L->savedpc; the levels below it keep theirs in their
    // own CallInfo.
    const Instruction* saved = ci == L->ci ? L->savedpc : ci->savedpc;
    return pcRel(saved, ci_func(ci)->l.p);
}

const Table* table_of(const void* table) {
    return static_cast<const Table*>(table);
}

}  // namespace

void luai_debugstep(lua_State* L) {
    LdevGlobal& dev = G(L)->dev;
    if (!dev.debug) return;
    CallInfo* ci = L->ci;
    const LClosure* cl = &clvalue(ci->func)->l;
    const Proto* p = cl->p;
    LdevDebugPoint point;
    point.depth = static_cast<int>(ci - L->base_ci);
    point.function = cl;
    point.tailcalls = ci->tailcalls;
    point.pc = pcRel(L->savedpc, p);
    point.line = p->lineinfo && point.pc < p->sizelineinfo ? p->lineinfo[point.pc] : -1;
    point.source = p->source ? getstr(p->source) : "?";
    // A count above the one recorded when the protected call began keeps luai_devjump from
    // jumping, so an error raised in the hook is thrown and unwinds the hook's C++ frames.
    ++dev.unwind_scopes;  // the debugger's code may raise an error
    dev.debug(L, dev.debug_user, point);
    --dev.unwind_scopes;
}

// The hook sits in the global state, so it serves every coroutine that shares it.
void ldev_set_debug_hook(lua_State* L, LdevDebugFn fn, void* user) {
    G(L)->dev.debug = fn;
    G(L)->dev.debug_user = user;
}

LdevErrorFn ldev_error_observer(lua_State* L, void** user) {
    *user = G(L)->dev.error_observer_user;
    return G(L)->dev.error_observer;
}

bool ldev_debug_local(lua_State* L, int ci, int n, const char** name, LdevDebugValue* value) {
    CallInfo* info = lua_level(L, ci);
    if (!info || n < 1) return false;
    // Only locals in scope at the current instruction count towards n, and the n-th of them lives
    // in register n - 1.
    const char* found = luaF_getlocalname(ci_func(info)->l.p, n, current_pc(L, info));
    if (!found) return false;
    *name = found;
    *value = value_of(L, info->base + (n - 1));
    return true;
}

bool ldev_debug_upvalue(lua_State* L, int ci, int n, const char** name, LdevDebugValue* value) {
    CallInfo* info = lua_level(L, ci);
    if (!info || n < 1) return false;
    const LClosure& cl = ci_func(info)->l;
    if (n > cl.nupvalues) return false;
    // The closure bounds n, but the names come from the prototype and may have been stripped,
    // which gives "?".
    const Proto* p = cl.p;
    *name = n <= p->sizeupvalues && p->upvalues[n - 1] ? getstr(p->upvalues[n - 1]) : "?";
    *value = value_of(L, cl.upvals[n - 1]->v);
    return true;
}

LdevDebugValue ldev_debug_environment(lua_State* L, int ci) {
    CallInfo* info = lua_level(L, ci);
    LdevDebugValue v;
    if (!info) return v;
    v.type = LUA_TTABLE;
    v.object = ci_func(info)->l.env;
    v.address = address_of(L, v.object);
    return v;
}

size_t ldev_debug_table_slots(const void* table) {
    const Table* t = table_of(table);
    return static_cast<size_t>(t->sizearray) + static_cast<size_t>(sizenode(t));
}

// With 4 array slots, slot 2 is key 3 and slot 5 is hash node 1. False means an empty slot as well
// as one past the end, so a walk must run to ldev_debug_table_slots rather than stop at the first
// false.
bool ldev_debug_table_slot(lua_State* L, const void* table, size_t slot, LdevDebugValue* key,
                           LdevDebugValue* value) {
    const Table* t = table_of(table);
    const size_t array = static_cast<size_t>(t->sizearray);
    if (slot < array) {
        if (ttisnil(&t->array[slot])) return false;
        *key = LdevDebugValue{};
        key->type = LUA_TNUMBER;
        key->number = static_cast<float>(slot + 1);
        *value = value_of(L, &t->array[slot]);
        return true;
    }
    slot -= array;
    if (slot >= static_cast<size_t>(sizenode(t))) return false;
    const Node* n = &t->node[slot];
    // A node can keep its key after its value became nil; it counts as empty.
    if (ttisnil(gval(n)) || ttisnil(key2tval(n))) return false;
    *key = value_of(L, key2tval(n));
    *value = value_of(L, gval(n));
    return true;
}

LdevDebugValue ldev_debug_table_get(lua_State* L, const void* table, const LdevDebugValue& key) {
    const Table* t = table_of(table);
    if (key.type == LUA_TNIL) return {};
    if (key.type == LUA_TNUMBER) {
        const float k = key.number;
        // The range test comes before the cast, so NaN and huge values are never converted. Key 3
        // reads array[2], while 2.5 fails the last test and goes on to the hash part.
        if (k >= 1 && k <= static_cast<float>(t->sizearray) && static_cast<int>(k) == k)
            return value_of(L, &t->array[static_cast<int>(k) - 1]);
    }
    // Each node is compared in turn instead of hashing the key, so a string key matches by its
    // bytes and need not be a string of this state. The cost grows with the hash part.
    for (int i = 0; i < sizenode(t); ++i) {
        const Node* n = &t->node[i];
        const TValue* k = key2tval(n);
        if (ttisnil(gval(n)) || ttype(k) != key.type) continue;
        bool same = false;
        switch (key.type) {
            case LUA_TNUMBER:
                // Narrowed to float just as value_of does, so a number key read from a slot
                // compares equal here.
                same = static_cast<float>(nvalue(k)) == key.number;
                break;
            case LUA_TBOOLEAN:
                same = (bvalue(k) != 0) == key.boolean;
                break;
            case LUA_TSTRING:
                // Lengths are compared first, so memcmp stays inside both strings, and embedded
                // zeros are compared too.
                same = tsvalue(k)->len == key.length &&
                       std::memcmp(svalue(k), key.bytes, key.length) == 0;
                break;
            case LUA_TLIGHTUSERDATA:
                same = pvalue(k) == key.object;
                break;
            default:
                same = gcvalue(k) == key.object;
                break;
        }
        if (same) return value_of(L, gval(n));
    }
    return {};
}

int ldev_debug_table_length(const void* table) {
    // The cast is there only because luaH_getn takes a non-const table. In a table with holes the
    // result may be any of its borders.
    return luaH_getn(const_cast<Table*>(table_of(table)));
}

size_t ldev_debug_bytes(lua_State* L) {
    return G(L)->totalbytes;
}
