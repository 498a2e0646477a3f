/*
 * Refuses installation with a fault; callers must check that Outcome before using the two
 * factories, which return null programs, while the launcher's argv stays usable.
 */
#include "app/run/device_programs.h"

namespace app {

Outcome install_device_programs(platform::Machine&) {
    return Fault{EXIT_FAILURE_STATUS,
                 "the launcher and the interpreter are not built into this nimbaro"};
}
std::unique_ptr<platform::Program> make_launcher() {
    return nullptr;
}
std::unique_ptr<platform::Program> make_direct_launch(const std::string&) {
    return nullptr;
}
std::vector<std::string> launcher_argv() {
    return {"C:\\TAVERLIN.EXE"};
}

}  // namespace app
