#pragma once
// The Lua 5.1 host interface the interpreter is written against: the device's configured
// core (compiled as C++), with its hooks, number rules and memory requests.

#include "ldevice.h"
