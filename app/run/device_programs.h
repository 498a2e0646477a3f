#pragma once
// The device's two programs as nimbaro starts them: the launcher with its menu (boot),
// or the launcher's own code for one named script without its splash and menu (run),
// and whatever the machine needs so the launcher's exec finds the interpreter.

#include <memory>
#include <string>

#include "app/cli/fault.h"
#include "platform/machine/machine.h"

namespace app {

// Makes the interpreter's file reachable where the launcher looks for it and teaches
// the machine's loader its format.
Outcome install_device_programs(platform::Machine& machine);

// TAVERLIN as the user starts it, and its argument vector.
std::unique_ptr<platform::Program> make_launcher();
// The launcher's work-file set-up and hand-off for the script NAME of the file area,
// then the exec of the interpreter.
std::unique_ptr<platform::Program> make_direct_launch(const std::string& name);
std::vector<std::string> launcher_argv();

}  // namespace app
