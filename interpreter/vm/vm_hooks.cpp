#include "interpreter/vm/vm_hooks.h"

#include "interpreter/host/console.h"

namespace interpreter {

#if defined(NIMBARO_LUA_STANDIN)

// The stock core has no hooks: no extra instructions, no safe points.
void install_vm_hooks(Host&, lua_State*) {}

#else

namespace {
// The instructions a script ran take their device time; interrupts due meanwhile are
// delivered and the front end sees the time move.
void spend_instruction_time(lua_State*, void* user, uint32_t instructions) {
    Host& host = *static_cast<Host*>(user);
    host.machine.spend(uint64_t(instructions) * host.machine.settings().instruction_ns);
}

void write_core_text(lua_State*, void* user, const char* text) {
    console_printf(*static_cast<Host*>(user), "%s", text);
}
}  // namespace

void install_vm_hooks(Host& host, lua_State* L) {
    ldev_set_safepoint(L, spend_instruction_time, &host);
    ldev_set_console(L, write_core_text, &host);
}

#endif

}  // namespace interpreter
