#include <algorithm>

#include "devlib/fills.h"
#include "devlib/screen.h"
#include "launcher/launcher.h"

namespace launcher {

// The first mode switch keeps, as the level to come back to, what scr_getcontrast reads:
// one step below the level the contrast byte holds. Every way out of the launcher leaves
// grey mode, so each start would lower the contrast by a step, and a session of launches
// would fade the LCD; the launcher comes back to the level it found instead.
void start_grey_mode(LauncherContext& l) {
    const bool first = l.state.mode.first_call != 0;
    const uint8_t found = devlib::scr_heldcontrast(l.device);
    devlib::scr_setmode(l.device, 1);
    if (first) l.state.mode.saved_contrast = found;
}

int launcher_main(LauncherContext& l, const std::vector<std::string>& argv) {
    // The interpreter is looked for in the root of the drive the launcher came from.
    LauncherState& s = l.state;
    std::copy(std::begin(INTERPRETER_PATH), std::end(INTERPRETER_PATH), s.interpreter_path.begin());
    if (!argv.empty() && !argv[0].empty()) s.interpreter_path[0] = argv[0][0];

    start_grey_mode(l);
    devlib::scr_fill_c0(l.device);
    show_splash(l);
    set_up_work_file(l);
    list_scripts(l);
    run_menu(l);
    launch(l);
    return 0;
}

}  // namespace launcher
