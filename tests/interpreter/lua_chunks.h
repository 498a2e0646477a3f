#pragma once
// Test scripts as the interpreter receives them: compiled chunks.

#include <cstdint>
#include <string>
#include <vector>

#include "interpreter/host/lua_api.h"

namespace interpreter::testing {

// The chunk for a script compiled from the file `file_name`; its error positions read
// "FILE:LINE:".
std::vector<uint8_t> compile_chunk(const std::string& source,
                                   const std::string& file_name = "script.lua");

// The three libraries of the subset opened in a fresh state, as the interpreter opens
// them (without g).
lua_State* new_library_state();

// Runs a script in L; its single result as text, or "error: " and the message without
// its position prefix.
std::string run_script(lua_State* L, const std::string& source);

}  // namespace interpreter::testing
