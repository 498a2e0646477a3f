/*
 * Compiles Lua source to chunks and runs them in a bare Lua state, with no machine around it. A
 * script goes through the compiler, is loaded from its bytes and called in protected mode, so load
 * errors and run errors come back as text in the same way. A compiler error throws instead, since
 * it means the test script itself is wrong. The Lua stack is left empty after each run, which lets
 * one state serve many scripts.
 */
#include "lua_chunks.h"

#include <regex>
#include <stdexcept>

#include "interpreter/stdlib/stdlib.h"
#include "lcompile.h"

namespace interpreter::testing {

std::vector<uint8_t> compile_chunk(const std::string& source, const std::string& file_name) {
    CompileResult result = compile_script(source, file_name);
    if (!result.ok()) throw std::runtime_error(result.error);
    return result.chunk;
}

lua_State* new_library_state() {
    lua_State* L = luaL_newstate();
    open_table_library(L);
    open_base_library(L);
    open_string_library(L);
    lua_settop(L, 0);
    return L;
}

std::string run_script(lua_State* L, const std::string& source) {
    const std::vector<uint8_t> chunk = compile_chunk(source);
    int status =
        luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "MAIN");
    // Asking for one result pads a script that returns nothing with nil and drops extra values.
    if (status == 0) status = lua_pcall(L, 0, 1, 0);
    const char* text = lua_tostring(L, -1);
    // The text belongs to Lua, so it is copied before lua_settop removes the value that keeps it
    // alive.
    std::string result = text ? text : "(no text)";
    lua_settop(L, 0);
    if (status == 0) return result;
    static const std::regex position("^script\\.lua:\\d+: ");
    return "error: " + std::regex_replace(result, position, "");
}

}  // namespace interpreter::testing
