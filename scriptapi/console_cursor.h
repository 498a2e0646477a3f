#pragma once
// The system's console cursor of display page 0: the BIOS keeps it in its data bytes
// (both 0-based), and its video service moves it.

#include <cstdint>

#include "devlib/device.h"

namespace scriptapi {

struct ConsoleCursor {
    uint8_t column;
    uint8_t row;
};

ConsoleCursor read_console_cursor(const platform::Memory& mem);
// Interrupt 0x10 with AH = 2, BH = 0: the bytes go to the system as they are.
void set_console_cursor(devlib::Device& d, uint8_t row, uint8_t column);

}  // namespace scriptapi
