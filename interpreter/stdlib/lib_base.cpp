// The base functions, gathered in the global table lib: a script writes lib.pairs(t),
// and there is no global pairs. _G is the table of globals.
#include <cctype>
#include <cstdio>

#include "interpreter/core/ldevice.h"
#include "interpreter/stdlib/stdlib.h"
#include "interpreter/stdlib/table_size.h"

namespace interpreter {

namespace {

int lib_assert(lua_State* L) {
    luaL_checkany(L, 1);
    // The message is read only on failure, so assert(true, {}) passes although a table is no valid
    // message.
    if (!lua_toboolean(L, 1)) return luaL_error(L, "%s", luaL_optstring(L, 2, "assertion failed!"));
    // The arguments are still on the stack, so assert(v, "text") gives back both v and "text".
    return lua_gettop(L);
}

// Collector requests beyond Lua 5.1's own.
constexpr int GC_SET_MEMORY_LIMIT = 8;
constexpr int GC_GET_MEMORY_LIMIT = 9;

int lib_collectgarbage(lua_State* L) {
    static const char* const options[] = {"stop",        "restart",  "collect",    "count",
                                          "step",        "setpause", "setstepmul", "setmemlimit",
                                          "getmemlimit", nullptr};
    // Must keep the order of options, because the index found for a name picks its request here:
    // "count" is index 3 and gives LUA_GCCOUNT.
    static const int requests[] = {LUA_GCSTOP,       LUA_GCRESTART,       LUA_GCCOLLECT,
                                   LUA_GCCOUNT,      LUA_GCSTEP,          LUA_GCSETPAUSE,
                                   LUA_GCSETSTEPMUL, GC_SET_MEMORY_LIMIT, GC_GET_MEMORY_LIMIT};
    const int option = luaL_checkoption(L, 1, "collect", options);
    const int data = luaL_optint(L, 2, 0);
    const int request = requests[option];
    // Results are the collector's 16-bit words, read as unsigned numbers.
    const auto result = uint16_t(lua_gc(L, request, data));
    switch (request) {
        case LUA_GCCOUNT:  // whole bytes: KiB times 1024 plus the remainder
            lua_pushnumber(L, lua_Number(result) * 1024 + uint16_t(lua_gc(L, LUA_GCCOUNTB, 0)));
            break;
        // The collector answers a step with 1 when it finished a cycle, which the script gets as
        // true.
        case LUA_GCSTEP:
            lua_pushboolean(L, result != 0);
            break;
        default:
            lua_pushnumber(L, result);
            break;
    }
    return 1;
}

int lib_error(lua_State* L) {
    const int level = luaL_optint(L, 2, 1);
    // Drops the level and pads a missing value with nil, so error() raises nil.
    lua_settop(L, 1);
    // A number counts as a string here, so error(5) raises a text with the position in front of
    // the 5. Tables and other values, or a level of 0 or less, are raised unchanged.
    if (lua_isstring(L, 1) && level > 0) {
        luaL_where(L, level);
        lua_pushvalue(L, 1);
        lua_concat(L, 2);
    }
    return lua_error(L);
}

int lib_next(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    // A missing key becomes nil, which starts the traversal. This function also serves as the
    // iterator that pairs returns.
    lua_settop(L, 2);
    if (lua_next(L, 1)) return 2;
    lua_pushnil(L);
    return 1;
}

// Calls argument 1 with the arguments after it. The call replaces them all with its results, or
// with the one error value, and the status then goes in below: a function returning 1, 2 gives
// true, 1, 2.
int lib_pcall(lua_State* L) {
    luaL_checkany(L, 1);
    const int status = lua_pcall(L, lua_gettop(L) - 1, LUA_MULTRET, 0);
    lua_pushboolean(L, status == 0);
    lua_insert(L, 1);
    return lua_gettop(L);
}

int lib_rawequal(lua_State* L) {
    luaL_checkany(L, 1);
    luaL_checkany(L, 2);
    // Raw comparison: an __eq metamethod is not consulted.
    lua_pushboolean(L, lua_rawequal(L, 1, 2));
    return 1;
}

// The text as an unsigned 32-bit integer in the given base, as the C runtime's strtoul
// reads it on the device: leading blanks, a sign, "0x" in base 16; too large saturates.
bool read_unsigned(const char* s, int base, uint32_t& value) {
    while (std::isspace(uint8_t(*s))) ++s;
    bool negative = false;
    if (*s == '+' || *s == '-') negative = *s++ == '-';
    // The prefix is skipped only when a hex digit follows. Otherwise the 0 is read as a digit, the
    // x stops the loop, and the text is refused as having trailing characters.
    if (base == 16 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && std::isxdigit(uint8_t(s[2])))
        s += 2;
    uint64_t n = 0;
    bool any = false;
    for (;; ++s) {
        const int c = std::tolower(uint8_t(*s));
        // Letters count from 10 in either case. A character that is neither digit nor letter
        // yields base itself, which ends the loop.
        const int digit = std::isdigit(c) ? c - '0' : std::isalpha(c) ? c - 'a' + 10 : base;
        if (digit >= base) break;
        n = n * uint64_t(base) + uint64_t(digit);
        if (n > 0xFFFFFFFFu) n = 0x100000000u;  // keeps saturating without overflow
        any = true;
    }
    // An empty text or a lone sign has no digit and is refused, leaving value untouched.
    if (!any) return false;
    while (std::isspace(uint8_t(*s))) ++s;
    if (*s != '\0') return false;
    // Saturation comes before the sign: in base 16, "-1" wraps to 4294967295, and "-100000000"
    // gives 4294967295 as well.
    value = n > 0xFFFFFFFFu ? 0xFFFFFFFFu : negative ? uint32_t(0u - uint32_t(n)) : uint32_t(n);
    return true;
}

int lib_tonumber(lua_State* L) {
    const int base = luaL_optint(L, 2, 10);
    // Base 10 uses Lua's own number conversion, so "1.5" is accepted. Other bases take whole
    // numbers only, and a number argument is read through its text: tonumber(10, 2) gives 2.
    if (base == 10) {
        luaL_checkany(L, 1);
        if (lua_isnumber(L, 1)) {
            lua_pushnumber(L, lua_tonumber(L, 1));
            return 1;
        }
    } else {
        const char* s = luaL_checkstring(L, 1);
        luaL_argcheck(L, 2 <= base && base <= 36, 2, "base out of range");
        uint32_t value = 0;
        if (read_unsigned(s, base, value)) {
            lua_pushnumber(L, lua_Number(value));
            return 1;
        }
    }
    lua_pushnil(L);
    return 1;
}

int lib_tostring(lua_State* L) {
    luaL_checkany(L, 1);
    // A __tostring metamethod has the last word: its result is returned as it is, whatever its
    // type.
    if (luaL_callmeta(L, 1, "__tostring")) return 1;
    switch (lua_type(L, 1)) {
        case LUA_TNUMBER:
            lua_pushstring(L, lua_tostring(L, 1));
            break;
        case LUA_TSTRING:
            lua_pushvalue(L, 1);
            break;
        case LUA_TBOOLEAN:
            lua_pushstring(L, lua_toboolean(L, 1) ? "true" : "false");
            break;
        case LUA_TNIL:
            lua_pushliteral(L, "nil");
            break;
        default: {  // the object's address in the data segment's heap
            char address[8];
            // Formatted apart because lua_pushfstring has no %X and no field widths.
            std::snprintf(address, sizeof address, "%04X", ldev_device_address(L, 1));
            lua_pushfstring(L, "%s: %s", luaL_typename(L, 1), address);
            break;
        }
    }
    return 1;
}

int lib_type(lua_State* L) {
    // Tells type(nil), which gives "nil", from type() without an argument, which is an error.
    luaL_checkany(L, 1);
    lua_pushstring(L, luaL_typename(L, 1));
    return 1;
}

int lib_unpack(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const int i = luaL_optint(L, 2, 1);
    const int e = lua_isnoneornil(L, 3) ? table_size(L, 1) : luaL_checkint(L, 3);
    // An empty range, such as that of an empty table, returns no values and is no error.
    if (i > e) return 0;
    const int n = e - i + 1;
    // The stack must have room for all n values before the loop pushes them.
    if (n <= 0 || !lua_checkstack(L, n)) return luaL_error(L, "too many results to unpack");
    // Reads are raw, and holes count: unpack({1, nil, 3}, 1, 3) returns three values, the second
    // nil.
    for (int k = i; k <= e; ++k) lua_rawgeti(L, 1, k);
    return n;
}

int ipairs_step(lua_State* L) {
    const int i = luaL_checkint(L, 2) + 1;
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushinteger(L, i);
    lua_rawgeti(L, 1, i);
    // The first nil element ends the loop by returning nothing: for {10, 20, nil, 40} only the
    // indexes 1 and 2 are visited.
    return lua_isnil(L, -1) ? 0 : 2;
}

// ipairs and pairs return the iterator they hold as their upvalue.
int lib_ipairs(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    // The step adds 1 before it reads, so starting at 0 makes element 1 the first.
    lua_pushinteger(L, 0);
    return 3;
}

int lib_pairs(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_pushvalue(L, 1);
    lua_pushnil(L);
    return 3;
}

// ipairs and pairs are absent because they need an upvalue, which a luaL_Reg entry cannot give;
// open_base_library adds them.
constexpr luaL_Reg BASE_FUNCTIONS[] = {
    {"assert", lib_assert},     {"collectgarbage", lib_collectgarbage},
    {"error", lib_error},       {"next", lib_next},
    {"pcall", lib_pcall},       {"rawequal", lib_rawequal},
    {"tonumber", lib_tonumber}, {"tostring", lib_tostring},
    {"type", lib_type},         {"unpack", lib_unpack},
    {nullptr, nullptr},
};

// Expects the library table on top of the stack and leaves it there: the closure takes up the
// iterator, and setting the field pops the closure.
void set_iterator_factory(lua_State* L, const char* name, lua_CFunction factory,
                          lua_CFunction iterator) {
    lua_pushcfunction(L, iterator);
    lua_pushcclosure(L, factory, 1);
    lua_setfield(L, -2, name);
}

}  // namespace

int open_base_library(lua_State* L) {
    // Must be followed by luaL_register, which leaves lib on top, where set_iterator_factory needs
    // it and the return hands it over.
    lua_pushvalue(L, LUA_GLOBALSINDEX);
    lua_setglobal(L, "_G");
    luaL_register(L, "lib", BASE_FUNCTIONS);
    // error holds nothing of its own when it raises: its errors need no unwinding.
    ldev_set_plain_raiser(L, lib_error);
    set_iterator_factory(L, "ipairs", lib_ipairs, ipairs_step);
    set_iterator_factory(L, "pairs", lib_pairs, lib_next);
    return 1;
}

}  // namespace interpreter
