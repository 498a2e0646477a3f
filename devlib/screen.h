#pragma once
// Screen pages, the two display modes and the whole-picture operations.
//
// Mono mode: the LCD shows page 0 in mono layout; pages 1..6 are off-screen pages.
// Grey mode: three bit planes, each with a front copy the LCD shows (pages 0, 2, 4) and
// a back copy drawing writes (pages 1, 3, 5). The frame interrupt shows front plane 0
// and front plane 1 in turn; plane 2 is never shown and only adds to a pixel's colour
// code p0 + 2 * p1 + p2.
//
// Routines check nothing: callers keep page numbers in 0..6, give scr_setmode 0 or 1,
// and set the save buffers before saving or restoring planes.

#include <cstdint>
#include <span>

#include "devlib/device.h"
#include "devlib/screen_map.h"

namespace devlib {

// Switches display mode (0 mono, 1 grey). Always sets the mono flag; the first call
// also reads the contrast level to come back to and fixes the frame vector.
void scr_setmode(Device& d, uint8_t grey);

// The grey-mode frame interrupt: show the other of front planes 0 and 1, then chain to
// the handler the vector held before, so the OS's own frame work still runs.
void scr_frame_isr(Device& d, platform::Registers& regs);

// Back planes 0, 1, 2 to front planes 0, 1, 2.
void scr_refresh(Device& d);

// A grey picture (planes 0, 1, 2, 1024 bytes each) into the back planes: from the
// program's own data, or from device memory.
void scr_load(Device& d, std::span<const uint8_t, GREY_PICTURE_BYTES> picture);
void scr_load(Device& d, platform::FarPtr picture);

void scr_clearpage(Device& d, int16_t page);
void scr_copy1k(Device& d, platform::FarPtr destination, platform::FarPtr source);
void scr_copypage(Device& d, int16_t source_page, int16_t destination_page);

// Where scr_saveplanes keeps the three back planes (the interpreter's): three 1 KiB
// buffers of device memory, or, when `own` is set, the program's own data instead (the
// fixed buffers are not its to use) and `buffers` is not used.
struct PlaneSaves {
    std::array<platform::FarPtr, 3> buffers{};
    std::array<std::array<uint8_t, PAGE_BYTES>, 3>* own = nullptr;
};

// The back picture into the three save buffers, and back.
void scr_saveplanes(Device& d, const PlaneSaves& saves);
void scr_restoreplanes(Device& d, const PlaneSaves& saves);

uint8_t scr_getcontrast(Device& d);
void scr_setcontrast(Device& d, uint8_t level);
// The level whose setting writes the contrast byte back as it now is (an odd byte one
// lower): one step above what scr_getcontrast reads. A byte below 0x10 holds no level
// and gives what scr_getcontrast reads.
uint8_t scr_heldcontrast(Device& d);

}  // namespace devlib
