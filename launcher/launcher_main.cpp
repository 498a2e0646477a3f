#include <algorithm>

#include "devlib/fills.h"
#include "devlib/screen.h"
#include "launcher/launcher.h"

namespace launcher {

int launcher_main(LauncherContext& l, const std::vector<std::string>& argv) {
    // The interpreter is looked for in the root of the drive the launcher came from.
    LauncherState& s = l.state;
    std::copy(std::begin(INTERPRETER_PATH), std::end(INTERPRETER_PATH), s.interpreter_path.begin());
    if (!argv.empty() && !argv[0].empty()) s.interpreter_path[0] = argv[0][0];

    devlib::scr_setmode(l.device, 1);
    devlib::scr_fill_c0(l.device);
    show_splash(l);
    set_up_work_file(l);
    list_scripts(l);
    run_menu(l);
    launch(l);
    return 0;
}

}  // namespace launcher
