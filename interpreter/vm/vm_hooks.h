#pragma once
// The interpreter's side of the core's hooks: the nine extra instructions, the safe
// point at which a computing script lets virtual time pass (so interrupts arrive and
// the front end keeps drawing), and the console the core writes its own texts to.

#include "interpreter/host/host.h"
#include "interpreter/host/lua_api.h"

namespace interpreter {

void install_vm_hooks(Host& host, lua_State* L);

}  // namespace interpreter
