// The device's part of the core's global state: number precision, the
// host's hooks and the safe-point budget. One field of global_State.
#ifndef ldevstate_h
#define ldevstate_h

#include <cstdint>

#include "lua.h"

struct LdevExtraOps;
struct LdevDebugPoint;
class DeviceHeap;
union GCObject;
struct Table;

// Called at a safe point with the number of virtual-machine instructions run
// since the previous call. It may throw the machine's exceptions and may
// raise a Lua error; it must not change the stack of L.
using LdevSafepointFn = void (*)(lua_State* L, void* user, uint32_t instructions);

// Receives a finished text for the console (the "bad code" warning, the
// panic message). The text carries its own line breaks, if any.
using LdevConsoleFn = void (*)(lua_State* L, void* user, const char* text);

// Sees an error that no protected call of the script will catch, when it is
// raised: the call stack is still that of the error, and for LUA_ERRRUN the
// error value is on top of the stack. It may read the state (lua_getstack,
// lua_getinfo, lua_type, lua_gc counts) and must change nothing in it.
using LdevErrorFn = void (*)(lua_State* L, void* user, int status);

// Instructions between two safe-point calls, roughly: the count is taken at
// backward jumps, loop ends and calls.
constexpr int32_t LDEV_SAFEPOINT_PERIOD = 4096;

// Objects under construction at once: a table, string or key being built,
// and the table of extra arguments around the key it gets (ldevguard.h).
constexpr int LDEV_MAX_ANCHORS = 8;

// Why the collector is blocked, one bit per reason. The device keeps one flag:
// it is blocked while any bit is set, and whatever clears the flag (restart,
// the end of a load or of a collection, an error being raised) clears every
// bit, so a load or an error also ends a stop the script asked for.
enum LdevGcBlock : uint8_t {
    LDEV_GC_STOPPED = 1,     // collectgarbage("stop"), until "restart"
    LDEV_GC_LOADING = 2,     // a chunk is being loaded
    LDEV_GC_COLLECTING = 4,  // a step or a full collection is running
};

// Test builds can make the allocator collect before every growing
// allocation (ldevice.h, ldev_set_gc_stress).
enum class LdevGcStress : uint8_t { none, full, step };

struct LdevGlobal {
    int32_t budget;  // instructions left until the next safe-point call
    int32_t period;
    LdevSafepointFn safepoint;
    void* safepoint_user;
    LdevConsoleFn console;
    void* console_user;
    const LdevExtraOps* extra_ops;
    LdevErrorFn error_observer;
    void* error_observer_user;
    uint8_t precision;  // digits of number-to-text
    // The debugger's check before every instruction (ldevdebug.h); null: none.
    void (*debug)(lua_State* L, void* user, const LdevDebugPoint& point);
    void* debug_user;

    // Memory. The limit is a 16-bit byte count, a multiple of 1024 (0: none).
    uint16_t memory_limit;
    uint8_t gc_block;        // LdevGcBlock bits: see ldev_gc_blocked and ldevguard.h
    bool alloc_gc;           // the allocator is collecting: see ldevmem.cpp
    LdevGcStress gc_stress;  // none unless the build has the stress switch
    int nanchors;            // objects under construction, marked as roots
    GCObject* anchors[LDEV_MAX_ANCHORS];
    DeviceHeap* heap;       // the data segment's heap; null with a foreign allocator
    unsigned char* arena;   // host memory of the objects in it (ldevmem.cpp)
    uint16_t main_address;  // the main state's block, which lies outside the arena

    Table* sizes;        // the registry's "LUA_SIZES" once made (ldevtable.cpp); it stays there
    void* host_context;  // the host's own pointer (ldev_set_host_context)

    // Scopes open now that an error must leave by C++ unwinding: the guards of
    // ldevguard.h, C functions (C++ objects of their own may be alive) and the
    // host's callbacks. A protected call notes the count when it starts; an
    // error raised while the count is the same has nothing to undo between it
    // and that call, so it jumps there (ldevconf.h). Only ever too high, never
    // too low: a scope an exception leaves is counted off at the catch.
    uint32_t unwind_scopes;
    lua_CFunction plain_raiser;  // a C function whose errors need no unwinding (lib.error)
};

inline bool ldev_gc_blocked(const LdevGlobal& dev) {
    return dev.gc_block != 0;
}
inline void ldev_gc_block(LdevGlobal& dev, LdevGcBlock reason) {
    dev.gc_block = static_cast<uint8_t>(dev.gc_block | reason);
}
inline void ldev_gc_unblock(LdevGlobal& dev) {
    dev.gc_block = 0;
}

struct global_State;
void luai_devstateinit(LdevGlobal* g);
void luai_devinit(global_State* g);   // the state is otherwise complete
void luai_devopened(lua_State* L);    // the state is made: objects, stack, tables
void luai_devclose(global_State* g);  // before the state's own block is freed

#endif
