#include "scriptapi/api_context.h"

#include <cassert>

#include "scriptapi/lua_api.h"

namespace scriptapi {

// The context lies in the host's pointer of the core's device state, outside the device's
// heap: a registry entry would take heap bytes and move every object after it.
void set_interpreter_context(lua_State* L, InterpreterContext* context) {
    ldev_set_host_context(L, context);
}

InterpreterContext& interpreter_context(lua_State* L) {
    void* context = ldev_host_context(L);
    assert(context != nullptr);  // set before any script function runs
    return *static_cast<InterpreterContext*>(context);
}

}  // namespace scriptapi
