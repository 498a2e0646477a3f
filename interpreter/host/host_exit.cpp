#include "interpreter/host/host_exit.h"

#include "devlib/keys.h"
#include "devlib/screen.h"
#include "interpreter/host/vectors.h"
#include "platform/machine/program.h"
#include "platform/memory/device_map.h"

namespace interpreter {

namespace {
constexpr uint8_t DOS_EXIT = 0x4C;
constexpr uint8_t EXIT_STATUS = 0;
// The device's exit order: eight vectors, the contrast, then vector 0x7D.
constexpr uint8_t LAST_RESTORED_VECTOR = 0x7D;
constexpr std::array<uint8_t, 8> RESTORE_FIRST = {0x4A, 0x09, 0x1C, 0x16, 0x1A, 0x1B, 0x23, 0x28};
}  // namespace

void host_exit(Host& host, int16_t /*code: the status is always 0*/) {
    devlib::Device d = host.device();
    if (host.mode.mono == 0) devlib::scr_setmode(d, 0);
    for (uint8_t n : RESTORE_FIRST) restore_vector(host, n);
    // Not saved_contrast, the level read at start: it lies one step below the level the
    // byte held, and setting it back would lower the contrast at every run.
    devlib::scr_setcontrast(d, host.contrast_level_found);
    restore_vector(host, LAST_RESTORED_VECTOR);
    devlib::kbd_flush(d);

    platform::Registers r;
    r.set_ah(DOS_EXIT);
    r.set_al(EXIT_STATUS);
    host.bus.interrupt(platform::VECTOR_DOS, r);
    // DOS does not come back from function 0x4C; should a hooked vector return, the
    // program still ends here.
    throw platform::ProgramExit{EXIT_STATUS};
}

}  // namespace interpreter
