#pragma once
// The Lua core's host interface as the script functions use it: the stock API and the
// device core's number rules and precision (the core is compiled as C++).

#include "ldevice.h"
