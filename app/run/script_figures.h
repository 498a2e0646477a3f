#pragma once
// --profile, --profile-out and --stats, for nimbaro run and nimbaro boot alike: what a
// run's scripts report of their device time and memory, gathered while the device
// runs and given out at its end. Under boot they cover every script picked in the menu.

#include <chrono>
#include <string>

#include "app/run/run_stats.h"
#include "app/run/script_profile.h"
#include "app/run/script_report.h"
#include "platform/machine/machine.h"

namespace CLI {
class App;
}

namespace app {

struct ScriptFigureOptions {
    bool profile = false;
    std::string profile_out;
    bool stats = false;
};

void add_script_figure_options(CLI::App& command, ScriptFigureOptions& options);

class ScriptFigures {
  public:
    // From now on the report gathers what the options ask for.
    ScriptFigures(const ScriptFigureOptions& options, ScriptReport& report);
    ScriptFigures(const ScriptFigures&) = delete;  // the report points into it
    ScriptFigures& operator=(const ScriptFigures&) = delete;
    // The device has stopped: the --stats summary, with the machine as it is left.
    void device_stopped(platform::Machine& machine) const;
    // The run is over with `status': the profile is printed and written; the status, or
    // that of a profile file that could not be written.
    int run_over(int status) const;

  private:
    const ScriptFigureOptions& options_;
    ScriptProfile profile_;
    RunStats stats_;
    std::chrono::steady_clock::time_point started_;
};

}  // namespace app
