/*
 * Gives tests a Lua state with a small set of functions and collects what programs print. The
 * constructor opens the libraries, copies the listed base functions into `lib` and builds
 * `g.print`, which, like the console callback, gets back to the host through a raw pointer. Source
 * is compiled first and then takes the same path as a ready chunk, so compile, load and run errors
 * all come back as text.
 */
#include "lua_test_host.h"

#include <stdexcept>

#include "lcompile.h"
#include "lualib.h"

namespace {

LuaTestHost* host_of(lua_State* L) {
    return static_cast<LuaTestHost*>(lua_touserdata(L, lua_upvalueindex(1)));
}

int g_print(lua_State* L) {
    LuaTestHost* host = host_of(L);
    int n = lua_gettop(L);
    // Looks up the global `tostring` for each argument, so a script that replaces it changes what
    // is printed. Appending by length keeps zero bytes inside a string.
    for (int i = 1; i <= n; i++) {
        if (i > 1) host->output += "\t";
        lua_getglobal(L, "tostring");
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        size_t len = 0;
        const char* text = lua_tolstring(L, -1, &len);
        if (text) host->output.append(text, len);
        lua_pop(L, 1);
    }
    host->output += "\n";
    return 0;
}

void console_to_host(lua_State*, void* user, const char* text) {
    static_cast<LuaTestHost*>(user)->console += text;
}

// The base functions the programs reach through `lib'.
const char* const LIB_NAMES[] = {"assert", "collectgarbage", "error",       "next",
                                 "pcall",  "rawequal",       "tonumber",    "tostring",
                                 "type",   "unpack",         "ipairs",      "pairs",
                                 "select", "setmetatable",   "getmetatable"};

}  // namespace

LuaTestHost::LuaTestHost() : L_(luaL_newstate()) {
    if (!L_) throw std::runtime_error("cannot create a Lua state");
    ldev_set_console(L_, console_to_host, this);
    lua_pushcfunction(L_, luaopen_base);
    lua_call(L_, 0, 0);
    lua_pushcfunction(L_, luaopen_table);
    lua_call(L_, 0, 0);
    lua_pushcfunction(L_, luaopen_string);
    lua_call(L_, 0, 0);

    lua_newtable(L_);
    for (const char* name : LIB_NAMES) {
        lua_getglobal(L_, name);
        lua_setfield(L_, -2, name);
    }
    lua_setglobal(L_, "lib");
    // Stock error, as the device's, has nothing of its own to undo when it raises.
    lua_getglobal(L_, "error");
    ldev_set_plain_raiser(L_, lua_tocfunction(L_, -1));
    lua_pop(L_, 1);

    lua_newtable(L_);
    // The closure keeps this address for the life of the state, so the host must stay where it is.
    lua_pushlightuserdata(L_, this);
    lua_pushcclosure(L_, g_print, 1);
    lua_setfield(L_, -2, "print");
    lua_setglobal(L_, "g");
}

LuaTestHost::~LuaTestHost() {
    lua_close(L_);
}

std::string LuaTestHost::run_chunk(const std::vector<uint8_t>& chunk) {
    // The loader takes a 16-bit length: 65536 bytes would be cast to 0.
    if (chunk.size() > 0xFFFF) return "chunk too large";
    // A failed load skips the call. Either failure leaves its message on the stack, copied before
    // the pop.
    if (ldev_load_chunk(L_, chunk.data(), static_cast<uint16_t>(chunk.size()), "MAIN") != 0 ||
        lua_pcall(L_, 0, 0, 0) != 0) {
        const char* message = lua_tostring(L_, -1);
        std::string text = message ? message : "(error object is not a string)";
        lua_pop(L_, 1);
        return text;
    }
    return "";
}

std::string LuaTestHost::run_source(const std::string& source, const std::string& file) {
    CompileResult compiled = compile_script(source, file);
    if (!compiled.ok()) return compiled.error;
    return run_chunk(compiled.chunk);
}
