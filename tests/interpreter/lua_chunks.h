#pragma once
// Test scripts as the interpreter receives them: compiled chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/host/lua_api.h"

namespace interpreter::testing {

// The chunk for a script; its error positions read "script.lua:LINE:".
std::vector<uint8_t> compile_chunk(const std::string& source);

// The three libraries of the subset opened in a fresh state, as the interpreter opens
// them (without g).
lua_State* new_library_state();

// Runs a script in L; its single result as text, or "error: " and the message without
// its position prefix.
std::string run_script(lua_State* L, const std::string& source);

// Whether the core answers the collector's memory-limit requests.
bool memory_limit_supported();

constexpr bool DEVICE_CORE =
#if defined(NIMBARO_LUA_STANDIN)
    false;
#else
    true;
#endif

}  // namespace interpreter::testing
