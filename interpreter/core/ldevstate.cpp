// The device's hooks in the global state: precision, console, safe points.
#include <cstdio>

#include "ldevice.h"
#include "ldevvm.h"
#include "lstate.h"

// Gives a new state its defaults: no hooks, no memory limit, six digits of precision. Budget and
// period start equal, since luai_safepoint takes their difference as the number of instructions
// run.
void luai_devstateinit(LdevGlobal* g) {
    g->budget = LDEV_SAFEPOINT_PERIOD;
    g->period = LDEV_SAFEPOINT_PERIOD;
    g->safepoint = nullptr;
    g->safepoint_user = nullptr;
    g->console = nullptr;
    g->console_user = nullptr;
    g->extra_ops = nullptr;
    g->error_observer = nullptr;
    g->error_observer_user = nullptr;
    g->precision = 6;
    g->debug = nullptr;
    g->debug_user = nullptr;
    g->memory_limit = 0;
    g->gc_block = 0;
    g->alloc_gc = false;
    g->unwind_scopes = 0;
    g->plain_raiser = nullptr;
    g->gc_stress = LdevGcStress::none;
    g->nanchors = 0;
    g->sizes = nullptr;
    g->host_context = nullptr;
}

void ldev_set_host_context(lua_State* L, void* context) {
    G(L)->dev.host_context = context;
}

void* ldev_host_context(lua_State* L) {
    return G(L)->dev.host_context;
}

void ldev_set_precision(lua_State* L, uint8_t precision) {
    G(L)->dev.precision = precision;
}

uint8_t ldev_precision(lua_State* L) {
    return G(L)->dev.precision;
}

void ldev_set_extra_ops(lua_State* L, const LdevExtraOps* ops) {
    G(L)->dev.extra_ops = ops;
}

void ldev_set_safepoint(lua_State* L, LdevSafepointFn fn, void* user, int32_t period) {
    LdevGlobal& dev = G(L)->dev;
    dev.safepoint = fn;
    dev.safepoint_user = user;
    // A period of zero or less falls back to the default. Reloading the budget next starts a new
    // count, so instructions run since the last safe point go unreported.
    dev.period = period > 0 ? period : LDEV_SAFEPOINT_PERIOD;
    dev.budget = dev.period;
}

void luai_safepoint(lua_State* L) {
    LdevGlobal& dev = G(L)->dev;
    uint32_t executed = static_cast<uint32_t>(dev.period - dev.budget);
    // Reloaded before the hook runs, so a hook that leaves by an exception still finds a full
    // period ahead. With period 4096 and budget 0, the hook is told 4096.
    dev.budget = dev.period;
    if (!dev.safepoint) return;
    ++dev.unwind_scopes;  // the host's code may raise an error
    dev.safepoint(L, dev.safepoint_user, executed);
    --dev.unwind_scopes;
}

void ldev_set_plain_raiser(lua_State* L, lua_CFunction f) {
    G(L)->dev.plain_raiser = f;
}

void ldev_set_console(lua_State* L, LdevConsoleFn fn, void* user) {
    G(L)->dev.console = fn;
    G(L)->dev.console_user = user;
}

void ldev_console_write(lua_State* L, const char* text) {
    const LdevGlobal& dev = G(L)->dev;
    if (dev.console) {
        dev.console(L, dev.console_user, text);
    } else {
        std::fputs(text, stderr);
        std::fflush(stderr);
    }
}

void luai_devconsole(lua_State* L, const char* text) {
    ldev_console_write(L, text);
}

std::string ldev_panic_text(lua_State* L) {
    // Null when the value on top is neither a string nor a number, hence the "(null)" below. A
    // number is turned into a string in its stack slot; the value stays on the stack.
    const char* message = lua_tostring(L, -1);
    return std::string("PANIC: unprotected error in call to Lua API (") +
           (message ? message : "(null)") + ")\n";
}
