#pragma once
// One run of the launched script from its start, headless and paced in virtual time
// only: a fresh machine with the plan's store, seed and keys, the script put into the
// file area and started by the launcher's own hand-off. A re-run for stepping back is
// the same run again, which lands on the same state at the same instruction count.
// Exceptions thrown by the debugger's client or the front end (a re-run, the editor's
// leaving) leave the run at once. A re-run leaves the store image on the disk untouched,
// so the next pass starts from the store the launch found; the editor's leaving keeps
// what the script saved so far, as a user's stop of a run does.

#include <functional>
#include <string>
#include <string_view>

#include "app/dap/dap_launch.h"
#include "app/run/device_programs.h"
#include "interpreter/diagnostics/script_observer.h"
#include "platform/machine/machine.h"

namespace app::dap {

struct PassEnd {
    int status = 0;       // the DOS status of the last program
    std::string stopped;  // why the run was cut short (the timeout), or empty
};

struct PassSetup {
    const LaunchPlan* plan = nullptr;
    const DeviceDrive* drive = nullptr;
    interpreter::ScriptObserver* observer = nullptr;
    platform::FrontEnd* front_end = nullptr;
    std::function<void(std::string_view)> console;
    // Whether the editor is leaving; a pass it ends writes its store back.
    std::function<bool()> editor_leaving;
};

// A fault (the store cannot be read, no room for the script) before the device starts.
Expected<PassEnd> run_pass(const PassSetup& setup);

}  // namespace app::dap
