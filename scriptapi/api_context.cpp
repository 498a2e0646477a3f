#include "scriptapi/api_context.h"

#include <cassert>

#include "scriptapi/lua_api.h"

namespace scriptapi {

// The context lies in the state's allocator data. The device's allocator finds its state
// through the core and keeps nothing there, so the context costs no byte of the device's
// heap (a registry entry would, and would move every object after it).
void set_interpreter_context(lua_State* L, InterpreterContext* context) {
    lua_Alloc allocator = lua_getallocf(L, nullptr);
    assert(allocator == ldev_alloc);  // another allocator may need its data
    lua_setallocf(L, allocator, context);
}

InterpreterContext& interpreter_context(lua_State* L) {
    void* context = nullptr;
    lua_getallocf(L, &context);
    assert(context != nullptr && context != L);  // set, not the state luaL_newstate puts there
    return *static_cast<InterpreterContext*>(context);
}

}  // namespace scriptapi
