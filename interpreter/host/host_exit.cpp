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
// The device's exit order: eight vectors, the contrast, then the last system hook.
constexpr uint8_t LAST_RESTORED_VECTOR = platform::VECTOR_SYSTEM_HOOK_7D;
constexpr std::array<uint8_t, 8> RESTORE_FIRST = {
    platform::VECTOR_SYSTEM_HOOK_4A,   platform::VECTOR_KEYBOARD,     platform::VECTOR_USER_TICK,
    platform::VECTOR_KEYBOARD_SERVICE, platform::VECTOR_TIME_SERVICE, platform::VECTOR_CTRL_BREAK,
    platform::VECTOR_CTRL_C,           platform::VECTOR_DOS_IDLE};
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
