#include "lua_chunks.h"

#include <regex>
#include <stdexcept>

#include "interpreter/stdlib/stdlib.h"

#if !defined(NIMBARO_LUA_STANDIN)
#include "lcompile.h"
#endif

namespace interpreter::testing {

#if defined(NIMBARO_LUA_STANDIN)
namespace {
int append_chunk(lua_State*, const void* p, size_t size, void* out) {
    auto* chunk = static_cast<std::vector<uint8_t>*>(out);
    chunk->insert(chunk->end(), static_cast<const uint8_t*>(p),
                  static_cast<const uint8_t*>(p) + size);
    return 0;
}
}  // namespace

std::vector<uint8_t> compile_chunk(const std::string& source) {
    lua_State* L = luaL_newstate();
    if (luaL_loadbuffer(L, source.data(), source.size(), "@script.lua") != 0) {
        const std::string error = lua_tostring(L, -1);
        lua_close(L);
        throw std::runtime_error(error);
    }
    std::vector<uint8_t> chunk;
    lua_dump(L, append_chunk, &chunk);
    lua_close(L);
    return chunk;
}
#else
std::vector<uint8_t> compile_chunk(const std::string& source) {
    CompileResult result = compile_script(source, "script.lua");
    if (!result.ok()) throw std::runtime_error(result.error);
    return result.chunk;
}
#endif

bool memory_limit_supported() {
    lua_State* L = luaL_newstate();
    const bool supported = lua_gc(L, 9, 0) != -1;
    lua_close(L);
    return supported;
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
    if (status == 0) status = lua_pcall(L, 0, 1, 0);
    const char* text = lua_tostring(L, -1);
    std::string result = text ? text : "(no text)";
    lua_settop(L, 0);
    if (status == 0) return result;
    static const std::regex position("^script\\.lua:\\d+: ");
    return "error: " + std::regex_replace(result, position, "");
}

}  // namespace interpreter::testing
