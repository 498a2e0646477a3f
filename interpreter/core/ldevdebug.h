// Raw reads of a Lua state for the debugger: where the virtual machine is,
// the locals, upvalues and tables of a stopped run. Nothing here allocates,
// grows a stack, runs the collector or calls a metamethod, so a debugger
// that reads through them changes nothing the device does.
#ifndef ldevdebug_h
#define ldevdebug_h

#include <cstddef>
#include <cstdint>

#include "ldevstate.h"
#include "lua.h"

// Where the virtual machine is, before one of its instructions runs.
struct LdevDebugPoint {
    int depth;             // the call level (0: the state's base)
    const void* function;  // the Lua closure running
    int tailcalls;         // tail calls that reused this level
    int pc;                // the instruction's index in its function
    int line;              // its source line; -1 without line information
    const char* source;    // the chunk's source name ("@race.lua"); "?" without
};

// Called before every instruction while set; it may block, and may throw the
// machine's exceptions, but must not change the state.
using LdevDebugFn = void (*)(lua_State* L, void* user, const LdevDebugPoint& point);
// nullptr removes it. Functions already running see the change at their
// next call or return.
void ldev_set_debug_hook(lua_State* L, LdevDebugFn fn, void* user);

// The error observer set now (ldev_set_error_observer), so that another
// can pass errors on to it.
LdevErrorFn ldev_error_observer(lua_State* L, void** user);

// A value as read from its slot. Strings keep their bytes in the state.
struct LdevDebugValue {
    int type = LUA_TNIL;
    float number = 0.0f;
    bool boolean = false;
    const char* bytes = nullptr;  // a string's bytes
    size_t length = 0;
    const void* object = nullptr;  // a collectable's identity (tables: for the reads below)
    uint16_t address = 0;          // its device address, as tostring shows it
    bool native = false;           // a function written in C
    int line_defined = 0;          // a Lua function's first line
};

// `ci' is a call level as lua_getstack reports it (lua_Debug::i_ci); `n'
// counts from 1. False when there is no such local or upvalue; `name' then
// is left alone.
bool ldev_debug_local(lua_State* L, int ci, int n, const char** name, LdevDebugValue* value);
bool ldev_debug_upvalue(lua_State* L, int ci, int n, const char** name, LdevDebugValue* value);
// The environment (globals) of the function at the level; its table or nil.
LdevDebugValue ldev_debug_environment(lua_State* L, int ci);

// A table's slots: its array part, then its hash part. A slot may be empty.
size_t ldev_debug_table_slots(const void* table);
bool ldev_debug_table_slot(lua_State* L, const void* table, size_t slot, LdevDebugValue* key,
                           LdevDebugValue* value);
// t[key] without metamethods; nil when absent.
LdevDebugValue ldev_debug_table_get(lua_State* L, const void* table, const LdevDebugValue& key);
// The border the length operator gives.
int ldev_debug_table_length(const void* table);

// The device bytes the state holds, as collectgarbage counts them.
size_t ldev_debug_bytes(lua_State* L);

#endif
