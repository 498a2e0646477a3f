// The compiler's copy of the core lives in namespace luac, so that one
// program can hold both the interpreter's core and the compiler's. Each of
// its files is compiled as
//     #include "ldevprefix.h"
//     namespace luac {
//     #include "the Lua or ldev source"
//     }
// This prefix includes first every system header those sources use, and the
// number rules (which both copies share), so that nothing of them ends up
// inside the namespace.
#ifndef ldevprefix_h
#define ldevprefix_h

#include <assert.h>
#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <locale.h>
#include <math.h>
#include <setjmp.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ldevconf.h"

#endif
