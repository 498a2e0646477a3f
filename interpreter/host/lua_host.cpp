#include "interpreter/host/lua_host.h"

namespace interpreter {

void host_closestate(Host& host) {
    if (!host.lua) return;
    lua_close(host.lua);
    host.lua = nullptr;
}

Host::~Host() {
    host_closestate(*this);  // before the hooks and the link the state refers to go
}

}  // namespace interpreter
