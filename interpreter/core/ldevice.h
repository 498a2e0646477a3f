// What the device's hosts (interpreter, script API, tests) use of the core
// beyond the stock Lua API. Include this instead of lua.h directly; never
// wrap the Lua headers in extern "C": the core is compiled as C++.
#ifndef ldevice_h
#define ldevice_h

#include <cstddef>
#include <cstdint>
#include <string>

#include "lauxlib.h"
#include "ldevnum.h"
#include "ldevstate.h"
#include "lua.h"

// ---- Number precision: digits of every number-to-text conversion ----------
// Interpreter-wide (per Lua state), initial 6. Any value can be set;
// formatting treats values above LDEV_MAX_PRECISION (25) as 25.
void ldev_set_precision(lua_State* L, uint8_t precision);
uint8_t ldev_precision(lua_State* L);

// ---- Extra instructions -----------------------------------------------------
// An operand of an extra instruction as the instruction sees it. An operand
// that lies outside its function's registers or constants reads as nil.
struct LdevValue {
    int type = LUA_TNIL;          // LUA_TNIL, LUA_TBOOLEAN, LUA_TNUMBER, LUA_TSTRING, ...
    float number = 0.0f;          // the number; 0 for any other type
    bool boolean = false;         // the boolean's value; false for other types
    const char* bytes = nullptr;  // a string's bytes (NUL-terminated), else nullptr
    std::size_t length = 0;       // a string's length in bytes

    int16_t as_int16() const { return number_to_int16(number); }
};

// The host's side of opcodes 38..46. Null members keep the default: nothing
// happens, and OP_KEY gives false. OP_FLOOR is the core's own (math_floor).
// `b' and `c' are RK(B) and RK(C) (R(B) for OP_KEY). None of these may raise
// a Lua error; they may throw the machine's exceptions.
struct LdevExtraOps {
    void* user = nullptr;
    void (*show)(lua_State* L, void* user) = nullptr;                        // OP_SHOW 38
    void (*planes)(lua_State* L, void* user, const LdevValue& b) = nullptr;  // OP_PLANES 39
    void (*cls)(lua_State* L, void* user, const LdevValue& b) = nullptr;     // OP_CLS 40
    bool (*key)(lua_State* L, void* user,
                const LdevValue& b) = nullptr;  // OP_KEY 41, R(A) := result
    void (*scrollx)(lua_State* L, void* user, const LdevValue& b,
                    const LdevValue& c) = nullptr;  // 43
    void (*scrolly)(lua_State* L, void* user, const LdevValue& b,
                    const LdevValue& c) = nullptr;                         // 44
    void (*setx)(lua_State* L, void* user, const LdevValue& b) = nullptr;  // OP_SETX 45
    void (*bitmap)(lua_State* L, void* user, const LdevValue& b,
                   const LdevValue& c) = nullptr;  // 46
};

// `ops' must outlive its use by L; nullptr restores the defaults.
void ldev_set_extra_ops(lua_State* L, const LdevExtraOps* ops);

// ---- Safe points ------------------------------------------------------------
// `fn' is called about every `period' instructions (see LdevSafepointFn);
// nullptr removes it.
void ldev_set_safepoint(lua_State* L, LdevSafepointFn fn, void* user,
                        int32_t period = LDEV_SAFEPOINT_PERIOD);

// ---- Errors -----------------------------------------------------------------
// `f' raises its errors with nothing of its own to undo: no C++ object with a
// destructor is alive when it raises, and it calls no Lua code. Its errors then
// go straight to the protected call that catches them, without C++ unwinding
// (an error of any other C function is thrown). nullptr: none.
void ldev_set_plain_raiser(lua_State* L, lua_CFunction f);

// `fn' sees every error that escapes the script (see LdevErrorFn); nullptr
// removes it. Without one, raising an error costs nothing more.
void ldev_set_error_observer(lua_State* L, LdevErrorFn fn, void* user);

// ---- The host's context ----------------------------------------------------
// One pointer the host keeps with the state for its own functions (the script
// API's context); the core never reads it. Null in a new state.
void ldev_set_host_context(lua_State* L, void* context);
void* ldev_host_context(lua_State* L);

// ---- Console ----------------------------------------------------------------
// nullptr restores the default, which writes to stderr.
void ldev_set_console(lua_State* L, LdevConsoleFn fn, void* user);
void ldev_console_write(lua_State* L, const char* text);

// "PANIC: unprotected error in call to Lua API (%s)\n" with the text of the
// value on top of the stack ("(null)" when it has none). The stock panic
// function writes it to the console and returns; a host that must end the
// program installs its own with lua_atpanic and ends it there.
std::string ldev_panic_text(lua_State* L);

// ---- Memory -----------------------------------------------------------------
// Collector requests beyond Lua's 0..7 (lua_gc): set the memory limit to
// `data' KiB (16-bit arithmetic: 64 gives 0, no limit; a limit below the
// bytes in use is raised above them after a full collection) and get it;
// both return the limit in KiB. LUA_GCSTOP/LUA_GCRESTART block and unblock
// the collector: while blocked, nothing collects (LUA_GCSTEP returns 1 at
// once); every error raised unblocks it.
constexpr int LDEV_GCSETMEMLIMIT = 8;
constexpr int LDEV_GCGETMEMLIMIT = 9;

// The allocator of luaL_newstate: the memory limit, the device heap and the
// collection when it is full work for every state whose allocator is this
// one. It never reads its data word; a host keeps its own pointer with
// ldev_set_host_context. Do not change the allocator of a state that holds
// objects.
void* ldev_alloc(void* ud, void* block, size_t old_size, size_t new_size);

// The 16-bit address the object at `index' has in the device's heap (the
// "%p" of tostring: "table: 0E3A"); for a userdata, of its data.
uint16_t ldev_device_address(lua_State* L, int index);

// The heap's break: the offset in the data segment where the heap ends.
// misc "space" is 65536 - 16 * (P + 1) - 4096 modulo 65536, P being the
// break in paragraphs, rounded up.
uint16_t ldev_heap_break(lua_State* L);

// The bytes the collector counts (lua_gc's count in KiB and its remainder, as
// one figure) and the memory limit in bytes (0: none); cheap enough to read at
// every tick of the device's clock.
size_t ldev_bytes_in_use(lua_State* L);
size_t ldev_memory_limit(lua_State* L);

// The heap's blocks in use and their bytes, headers and rounding included:
// what the collector counts (lua_gc) plus 2 to 5 bytes a block.
size_t ldev_heap_used(lua_State* L);
size_t ldev_heap_blocks(lua_State* L);

// Collector stress, for finding code that holds a value the collector cannot
// see across an allocation: before every growing allocation of L, `full'
// runs a full collection and `step' one incremental step (neither while the
// collector is blocked). Only builds with the CMake option
// NIMBARO_GC_STRESS_SWITCH have it; there a new state takes its mode from
// the environment variable NIMBARO_GC_STRESS ("full" or "step"; unset or
// empty: none; anything else stops the program), and ldev_set_gc_stress
// changes it and returns true. Other builds return false and never stress.
bool ldev_set_gc_stress(lua_State* L, LdevGcStress mode);
LdevGcStress ldev_gc_stress(lua_State* L);

// ---- Table sizes (getn/setn compatibility) ----------------------------------
// `t' is a positive stack index of a table. The size is its raw field "n" when
// that is a number of 0 or more; else the size recorded for it in the
// registry's weak table "LUA_SIZES" (made on first use); else the border of
// the length operator. Setting it writes "n" when t has such a field, else
// records it in "LUA_SIZES".
int ldev_table_size(lua_State* L, int t);
void ldev_set_table_size(lua_State* L, int t, int n);

// Raw moves of the elements of t by one place: up, t[i] = t[i - 1] for i from
// e down to pos + 1; down, t[i] = t[i + 1] for i from pos to e - 1.
void ldev_table_move_up(lua_State* L, int t, int pos, int e);
void ldev_table_move_down(lua_State* L, int t, int pos, int e);

// ---- String functions --------------------------------------------------------
// string.byte with exactly a string and a number whose position lies inside the
// string: pushes that byte and returns true. Anything else pushes nothing and
// returns false, for the general path.
bool ldev_push_byte_of(lua_State* L);
// string.char with exactly one number that is a byte: pushes its one-byte string (the
// collector checked first, as lua_pushlstring does) and returns true; else pushes
// nothing and returns false.
bool ldev_push_char_of(lua_State* L);

// ---- Loading ----------------------------------------------------------------
// Loads a binary chunk from a block of memory (16-bit length, as on the
// device) under `name' ("MAIN" for the script). Same results as lua_load:
// 0 and the main function on the stack, or an error code and the message
// "NAME: REASON in precompiled chunk".
int ldev_load_chunk(lua_State* L, const uint8_t* bytes, uint16_t length, const char* name);

#endif
