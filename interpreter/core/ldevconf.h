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

// An error with nothing to undo between it and the protected call that
// catches it (no scope of ldevstate.h's `unwind_scopes' opened since the call
// began) jumps there, as stock Lua does, rather than unwinding frame by
// frame: C++ unwinding costs far more. The web build throws every error.
#include <csetjmp>
#include <cstdint>
struct luai_DevJump {
#if !defined(__EMSCRIPTEN__)
    std::jmp_buf buf;
#endif
    uint32_t scopes;  // unwind_scopes when the protected call began
};
#if !defined(__EMSCRIPTEN__)
#define luai_devsetjmp(c) _setjmp((c)->b.buf)
#define luai_devjump(L, c) \
    if (G(L)->dev.unwind_scopes == (c)->b.scopes) _longjmp((c)->b.buf, 1)
#else
#define luai_devsetjmp(c) 0
#define luai_devjump(L, c) ((void)0)
#endif

#endif
