#pragma once
// --debug for nimbaro run and boot: the session's debugger, with the options'
// breakpoints, a stop at every error, and the script's source for the panel.

#include <memory>
#include <string>

#include "app/debugger/key_debugger.h"
#include "app/run/device_session.h"
#include "app/run/run_options.h"
#include "app/run/script_report.h"

namespace app {

// None unless the options ask for the debugger. `source_file': the script's source on
// the host, when there is one (run); empty for boot.
std::unique_ptr<KeyDebugger> debugger_for(const CheckedRunOptions& options, ScriptReport& report,
                                          DeviceSession& session, const std::string& source_file);

}  // namespace app
