#pragma once
// The Lua functions active in a state, read from the chunk's debug information through
// the core's own stack inspection, which changes nothing in the state.

#include <cstddef>
#include <vector>

#include "interpreter/diagnostics/script_observer.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

struct CallStack {
    std::vector<ScriptFrame> frames;  // innermost first; see ScriptFailure for `cut'
    size_t cut = 0;
    size_t depth = 0;
};

// Every Lua function when there are at most `innermost + outermost' of them, else the
// `innermost' and `outermost' ones. Native functions are not listed.
CallStack read_call_stack(lua_State* L, size_t innermost = 12, size_t outermost = 10);

// The innermost Lua function: where a script function was called from, or where an extra
// instruction runs. None when no Lua function is active.
bool innermost_lua_frame(lua_State* L, ScriptFrame& frame);

}  // namespace interpreter
