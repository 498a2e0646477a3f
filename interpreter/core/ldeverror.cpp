// The host's view of an error that escapes the script: its observer is
// called while the stack still shows where the error happened.
#include "ldevice.h"
#include "ldevvm.h"
#include "lstate.h"

void ldev_set_error_observer(lua_State* L, LdevErrorFn fn, void* user) {
    G(L)->dev.error_observer = fn;
    G(L)->dev.error_observer_user = user;
}

void luai_errorescapes(lua_State* L, int status) {
    const LdevGlobal& dev = G(L)->dev;
    if (dev.error_observer) dev.error_observer(L, dev.error_observer_user, status);
}
