#pragma once
// The device's two programs as nimbaro starts them: the launcher with its menu (boot),
// or the launcher's own code for one named script without its splash and menu (run),
// and the drive the launcher's exec finds the interpreter's file on.

#include <memory>
#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "interpreter/diagnostics/script_observer.h"
#include "platform/machine/machine.h"

namespace app {

// The folder that stands for drive C: of the device, holding VALDRUNE.EXE in its
// run-in-place layout. Made in the temporary folder for one session, removed with it,
// and by a forced exit (stop_signals.h).
class DeviceDrive {
  public:
    static constexpr char LETTER = 'C';

    static Expected<std::shared_ptr<DeviceDrive>> make();
    ~DeviceDrive();
    DeviceDrive(const DeviceDrive&) = delete;
    DeviceDrive& operator=(const DeviceDrive&) = delete;

    const std::string& folder() const { return folder_; }
    // Maps the drive and teaches the machine's loader the interpreter's format; every
    // run of the interpreter is watched by `observer` when one is given.
    void install(platform::Machine& machine, interpreter::ScriptObserver* observer = nullptr) const;

  private:
    explicit DeviceDrive(std::string folder) : folder_(std::move(folder)) {}
    std::string folder_;
    int forced_exit_ = -1;  // removed by a forced exit too
};

// TAVERLIN as the user starts it.
std::unique_ptr<platform::Program> make_launcher();
// The launcher's work-file set-up (placement check, font copy) and hand-off for the
// script NAME of the file area, then the exec of the interpreter: what happens after
// NAME is picked in the menu, without the splash and the menu.
std::unique_ptr<platform::Program> make_direct_launch(const std::string& name);
// The launcher's own path on the device, argv[0]: its drive is where it looks for the
// interpreter.
std::vector<std::string> launcher_argv();

}  // namespace app
