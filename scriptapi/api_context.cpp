#include "scriptapi/api_context.h"

#include <cassert>

#include "scriptapi/lua_api.h"

namespace scriptapi {

namespace {
// Its address is the registry key; its value is never used.
const char CONTEXT_KEY = 0;
}  // namespace

void set_interpreter_context(lua_State* L, InterpreterContext* context) {
    lua_pushlightuserdata(L, const_cast<char*>(&CONTEXT_KEY));
    lua_pushlightuserdata(L, context);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

InterpreterContext& interpreter_context(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&CONTEXT_KEY));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* context = static_cast<InterpreterContext*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    assert(context != nullptr);
    return *context;
}

}  // namespace scriptapi
