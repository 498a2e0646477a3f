// Device configuration of the Lua core, included at the end of luaconf.h so
// that every file of the core (and every user of lua.h) sees the same rules.
#ifndef ldevconf_h
#define ldevconf_h

#include "ldevnum.h"

// The core's own unwinding. LUAI_TRY catches only this type, so C++
// exceptions of the machine (program exit, exec, time-outs) pass through Lua
// frames. `status' is the Lua error code being raised.
struct luai_Unwind {
    int status;
};

#endif
