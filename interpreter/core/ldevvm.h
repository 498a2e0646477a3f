// Entry points of our own code that the patched core calls.
#ifndef ldevvm_h
#define ldevvm_h

#include <cstdint>

#include "lobject.h"
#include "lopcodes.h"

// The host arena that mirrors the device heap starts on a multiple of this
// span, which it never exceeds (ldevmem.cpp).
constexpr uintptr_t LDEV_ARENA_SPAN = uintptr_t(1) << 18;

// The hash of an object used as a table key: its device address, which the
// arena offset gives, and not where the host happened to map the arena, so
// tables keyed by objects fill, grow and count their bytes alike in every run.
inline unsigned int luai_pointerhash(const void* p) {
    return static_cast<unsigned int>((reinterpret_cast<uintptr_t>(p) & (LDEV_ARENA_SPAN - 1)) / 4);
}

// Runs one of the extra instructions 38..46 (never raises an error itself).
void luai_extraop(lua_State* L, Instruction i, StkId base, const LClosure* cl);

// The budget ran out: reload it and give the host its safe point.
void luai_safepoint(lua_State* L);

// A debugger is attached: the instruction at L->savedpc is about to run
// (ldevdebug.cpp).
void luai_debugstep(lua_State* L);

// Writes a text through the host's console hook (stderr by default).
void luai_devconsole(lua_State* L, const char* text);

// Every allocation of the core, with its host and device sizes.
void* luai_devrealloc(lua_State* L, void* block, size_t old_size, size_t new_size,
                      size_t dev_old_size, size_t dev_new_size);

// The collector requests of lua_gc (ldevmem.cpp).
int luai_devgc(lua_State* L, int what, int data);

// A NaN key equals nothing, itself included: an assignment stores an entry
// under it that no lookup finds, and traversal passes over such entries,
// because next() could never find its place again after returning one.
inline bool luai_isnankey(const TValue* key) {
    return ttisnumber(key) && nvalue(key) != nvalue(key);
}

// An error is being raised: the collector is unblocked.
void luai_errorraised(lua_State* L);

// An error is being raised that only the host's own protected call (or the
// panic function) will catch; the host's error observer sees it before the
// stack unwinds (ldeverror.cpp).
void luai_errorescapes(lua_State* L, int status);

#endif
