// What the launcher's runtime gives it for the console: the cursor placed through the
// BIOS video service, text through DOS, and the busy wait.

#include "devlib/dos_calls.h"
#include "launcher/launcher.h"
#include "platform/memory/device_map.h"

namespace launcher {

namespace {
// One turn of the 32-bit counting loop on the device.
constexpr uint64_t BUSY_DELAY_STEP_NS = 4'000;
}  // namespace

void console_home(LauncherContext& l) {
    platform::Registers r;
    r.set_ah(0x02);  // set cursor position
    r.set_bh(0);     // page 0
    r.set_dh(0);     // row
    r.set_dl(0);     // column
    l.bus.interrupt(platform::VECTOR_VIDEO, r);
}

void console_write(LauncherContext& l, std::string_view text) {
    devlib::dos_write(l.bus, text);
}

void busy_delay(LauncherContext& l, uint32_t n) {
    const uint32_t last = 100u * n;
    l.bus.spend((uint64_t(last) + 1) * BUSY_DELAY_STEP_NS);
}

}  // namespace launcher
