// Entry points of our own code that the patched core calls.
#ifndef ldevvm_h
#define ldevvm_h

#include "lobject.h"
#include "lopcodes.h"

// Runs one of the extra instructions 38..46 (never raises an error itself).
void luai_extraop(lua_State* L, Instruction i, StkId base, const LClosure* cl);

// The budget ran out: reload it and give the host its safe point.
void luai_safepoint(lua_State* L);

// Writes a text through the host's console hook (stderr by default).
void luai_devconsole(lua_State* L, const char* text);

#endif
