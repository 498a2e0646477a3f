/*
 * Sets up what the device runs: a temporary folder that serves as its drive and holds the
 * interpreter's file, and a first program. That program is either the launcher or DirectLaunch,
 * which fills in the launcher's state for a given name and goes straight to launch().
 * DeviceDrive::make() creates the folder and install() ties it to a machine. The destructor
 * deletes the folder, so the DeviceDrive must outlive the machine's use of it.
 */
#include "app/run/device_programs.h"

#include <cstdlib>
#include <filesystem>

#include "app/run/host_files.h"
#include "app/run/stop_signals.h"
#include "devlib/fills.h"
#include "devlib/screen.h"
#include "interpreter/image/image_marker.h"
#include "interpreter/main/interpreter_format.h"
#include "launcher/launcher.h"
#include "platform/host/host_file.h"

namespace app {

namespace {

constexpr const char* LAUNCHER_PATH = "C:\\TAVERLIN.EXE";
constexpr const char* INTERPRETER_FILE = "VALDRUNE.EXE";

class DirectLaunch : public platform::Program {
  public:
    explicit DirectLaunch(std::string name) : name_(std::move(name)) {}
    // Gives the launcher's name, not the script's, so the machine sees the same program name
    // either way.
    std::string name() const override { return launcher::LAUNCHER_NAME; }

    // Fills in the state a menu choice would have left, then hands over. A name longer than
    // NAME_SLOT_BYTES - 1 is cut to that length, so the copy never reaches the slot's last byte.
    int main(platform::Machine& machine, const std::vector<std::string>& argv) override {
        launcher::LauncherContext l(machine, state_);
        launcher::LauncherState& s = state_;
        std::copy(std::begin(launcher::INTERPRETER_PATH), std::end(launcher::INTERPRETER_PATH),
                  s.interpreter_path.begin());
        // Only the drive letter comes from argv[0]: "D:\X.EXE" makes the interpreter's path start
        // with D. An empty argv leaves the path as it is.
        if (!argv.empty() && !argv[0].empty()) s.interpreter_path[0] = argv[0][0];
        // The launcher runs in grey mode from its start to the hand-off.
        launcher::start_grey_mode(l);
        devlib::scr_fill_c0(l.device);
        launcher::set_up_work_file(l);
        // The name as if listed first and picked on menu line 1.
        std::copy_n(name_.begin(), std::min(name_.size(), launcher::NAME_SLOT_BYTES - 1),
                    s.lookup_names[0].begin());
        s.name_count = 1;
        s.menu_top = 0;
        s.menu_selection = 1;
        launcher::launch(l);
        return 0;
    }

  private:
    std::string name_;
    launcher::LauncherState state_;
};

}  // namespace

Expected<std::shared_ptr<DeviceDrive>> DeviceDrive::make() {
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) base = "/tmp";
    std::string pattern = (base / "nimbaro-drive-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so from here on pattern is the path of
    // the finished folder.
    if (!mkdtemp(pattern.data()))
        return file_fault(base.string(), "cannot make the device's drive folder");
    // The object takes charge of the folder before the file is written, so a failed write below
    // also removes the folder, through the destructor.
    std::shared_ptr<DeviceDrive> drive(new DeviceDrive(pattern));
    drive->forced_exit_ = remove_at_forced_exit(pattern);
    const std::vector<uint8_t> image = interpreter::make_interpreter_image();
    // The folder is the run's own and goes with it: no flush to the disk is worth its wait.
    const std::string path = pattern + "/" + INTERPRETER_FILE;
    if (const std::string fault = platform::host_write_scratch_file(path, image); !fault.empty())
        return file_fault(path, "cannot be written: " + fault);
    return drive;
}

DeviceDrive::~DeviceDrive() {
    // The registration is dropped first, so it never names a folder that is already gone.
    forget_at_forced_exit(forced_exit_);
    std::error_code error;
    std::filesystem::remove_all(folder_, error);
}

void DeviceDrive::install(platform::Machine& machine, interpreter::ScriptObserver* observer) const {
    machine.dos().set_drive(LETTER, folder_);
    machine.add_format(interpreter::interpreter_format(observer));
}

std::unique_ptr<platform::Program> make_launcher() {
    return std::make_unique<launcher::Launcher>();
}

std::unique_ptr<platform::Program> make_direct_launch(const std::string& name) {
    return std::make_unique<DirectLaunch>(name);
}

// DirectLaunch takes its drive letter from the first character of this path.
std::vector<std::string> launcher_argv() {
    return {LAUNCHER_PATH};
}

}  // namespace app
