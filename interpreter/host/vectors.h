#pragma once
// While a script runs, nine interrupt vectors lead to the device's quiet handler (the
// address vector 0xFF holds): the keyboard hardware interrupt and the BIOS keyboard and
// time services, Ctrl-Break and Ctrl-C, the timer-tick hook, the DOS idle call and two
// system hooks. Scripts read keys only through the key matrix. The timer interrupt
// itself stays untouched, so waiting by halts still ends.

#include <cstdint>

#include "interpreter/host/host.h"

namespace interpreter {

// Saves and silences the nine vectors in the order of SILENCED_VECTORS.
void silence_vectors(Host& host);
// Saves vector n (one of SILENCED_VECTORS) and points it at the quiet handler.
void silence_vector(Host& host, uint8_t n);
// Puts back what silence_vector saved; a vector never saved is left alone.
void restore_vector(Host& host, uint8_t n);

}  // namespace interpreter
