#pragma once
// Console output of the interpreter: every message it writes, and the script functions
// that write to the console, go through console_printf. The text is formatted into the
// console buffer and printed with DOS function 0x09, so it stops at its first "$".

#include <cstdarg>

#include "interpreter/host/host.h"

namespace interpreter {

// Formats into the console buffer, storing at most 1000 characters (the rest is counted,
// not stored), puts "$" after the last stored one and prints. Returns the number of
// characters the format produced (0 when formatting fails); an empty text prints nothing.
int console_printf(Host& host, const char* format, ...) __attribute__((format(printf, 2, 3)));
int console_vprintf(Host& host, const char* format, va_list args);

}  // namespace interpreter
