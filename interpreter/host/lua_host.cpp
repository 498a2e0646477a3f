#include "interpreter/host/lua_host.h"

#include "interpreter/host/console.h"
#include "interpreter/host/host_exit.h"

namespace interpreter {

namespace {
// Its address is the registry key under which the state keeps its host.
const char HOST_KEY = 0;

// An error outside any protected call: the message, then the program ends.
int host_panic(lua_State* L) {
    Host& host = host_of(L);
    const char* text = lua_tostring(L, -1);
    console_printf(host, "PANIC: unprotected error in call to Lua API (%s)\n",
                   text ? text : "(null)");
    host_exit(host, 0);
}
}  // namespace

lua_State* host_newstate(Host& host) {
    lua_State* L = luaL_newstate();
    if (!L) return nullptr;
    host.lua = L;
    lua_pushlightuserdata(L, const_cast<char*>(&HOST_KEY));
    lua_pushlightuserdata(L, &host);
    lua_rawset(L, LUA_REGISTRYINDEX);
    lua_atpanic(L, host_panic);
    return L;
}

Host& host_of(lua_State* L) {
    lua_pushlightuserdata(L, const_cast<char*>(&HOST_KEY));
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto* host = static_cast<Host*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    return *host;
}

void host_closestate(Host& host) {
    if (!host.lua) return;
    lua_close(host.lua);
    host.lua = nullptr;
}

Host::~Host() {
    host_closestate(*this);
}

}  // namespace interpreter
