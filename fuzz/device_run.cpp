/*
 * Runs a chunk on a new virtual machine and checks the store it leaves. The machine is built with
 * fixed settings, the shared drive is installed and the chunk is put into the store before the
 * launch that names it. The finished machine goes back to the caller, whose store check needs it
 * still alive.
 */
#include "fuzz/device_run.h"

#include <cstdio>
#include <cstdlib>

#include "app/run/device_programs.h"
#include "fuzz/fuzz_targets.h"
#include "launcher/store.h"
#include "launcher/store_editor.h"

namespace fuzz {

namespace {

constexpr const char* SCRIPT_NAME = "FUZZLC";

// The interpreter's file, written once per process into a folder of its own that stands
// for the device's drive.
const app::DeviceDrive& device_drive() {
    // Built on the first call and shared by later runs; if making it throws, the static stays
    // unset and the next call tries again.
    static const std::shared_ptr<app::DeviceDrive> drive = [] {
        auto made = app::DeviceDrive::make();
        if (!made) throw std::runtime_error(made.fault().message);
        return *made;
    }();
    return *drive;
}

}  // namespace

std::unique_ptr<platform::Machine> fuzz_machine() {
    platform::MachineSettings settings;
    // A fixed seed lets the same input repeat the same run.
    settings.seed = std::array<uint8_t, 3>{1, 2, 3};
    // NIMBARO_FUZZ_CONSOLE=1 shows what the programs print, to look into a finding.
    static const bool show_console = std::getenv("NIMBARO_FUZZ_CONSOLE") != nullptr;
    settings.console_sink = [](std::string_view text) {
        if (show_console) std::fwrite(text.data(), 1, text.size(), stderr);
    };
    settings.deadline_ns = FUZZ_DEADLINE_NS;
    settings.instruction_ns = FUZZ_INSTRUCTION_NS;
    return std::make_unique<platform::Machine>(std::move(settings));
}

void run_until_done(platform::Machine& machine, std::unique_ptr<platform::Program> program,
                    std::vector<std::string> argv) {
    // Running out of virtual time is an ordinary end, so it is swallowed here; other exceptions
    // pass on to the caller.
    try {
        machine.run(std::move(program), std::move(argv));
    } catch (const platform::RunTimeout&) {
    }
}

std::unique_ptr<platform::Machine> run_chunk_on_device(std::span<const uint8_t> chunk) {
    std::unique_ptr<platform::Machine> machine = fuzz_machine();
    device_drive().install(*machine);
    launcher::StoreEditor editor(*machine);
    // The name must match the one given to the launch below, which is how the chunk is found.
    if (editor.put(launcher::STORE_FILE_AREA, SCRIPT_NAME, chunk) != launcher::STORE_OK)
        return nullptr;
    run_until_done(*machine, app::make_direct_launch(SCRIPT_NAME), app::launcher_argv());
    return machine;
}

void check_store_sound(platform::Machine& machine) {
    const auto fault = platform::store_fault(machine.store().capture());
    if (fault) throw FuzzFinding("the store was left inconsistent: " + *fault);
}

}  // namespace fuzz
