/*
 * Builds a new machine from the plan, puts the script into its store, schedules the keys and runs
 * it to its end. Problems before the run come back as a Fault. During the run a timeout or a store
 * image error becomes a PassEnd with its own status, and anything else thrown goes on to the
 * caller.
 */
#include "app/dap/dap_pass.h"

#include <cstdio>

#include "app/keys/key_script.h"
#include "app/store/store_session.h"
#include "launcher/store_editor.h"

namespace app::dap {

namespace {
constexpr uint64_t NS_PER_MS = 1'000'000;

// The editor's log is the adapter's standard error: the protocol's output channel may be
// gone with the editor.
void keep_store_of_left_pass(platform::Machine& machine) {
    // This is called while another exception is being handled; a store error let out here would
    // take its place and the caller would not see why the run was left.
    try {
        machine.store().write_back();
    } catch (const platform::StoreImageError& e) {
        std::fprintf(stderr, "nimbaro dap: %s\n", e.what());
    }
}
}  // namespace

Expected<PassEnd> run_pass(const PassSetup& setup) {
    const LaunchPlan& plan = *setup.plan;
    platform::MachineSettings settings;
    settings.seed = plan.seed;
    settings.deadline_ns = plan.timeout_ms * NS_PER_MS;
    settings.console_sink = setup.console;
    settings.store_image = plan.store;
    std::unique_ptr<platform::Machine> machine;
    try {
        machine = std::make_unique<platform::Machine>(settings);
    } catch (const platform::StoreImageError& e) {
        return Fault{EXIT_FAILURE_STATUS, e.what()};
    }
    setup.drive->install(*machine, setup.observer);
    launcher::StoreEditor editor(*machine);
    const int16_t result = editor.put(launcher::STORE_FILE_AREA, plan.name, plan.chunk);
    // The fault names the store image, or the script when the store is a fresh one without a file.
    if (result != launcher::STORE_OK)
        return file_fault(plan.store.empty() ? plan.program : plan.store,
                          "cannot store " + plan.name + ": " + store_change_fault(result));
    schedule_keys(machine->keypad(), plan.keys);
    machine->set_front_end(setup.front_end);
    PassEnd end;
    try {
        end.status = machine->run(make_direct_launch(plan.name), launcher_argv());
    } catch (const platform::RunTimeout&) {
        end.status = EXIT_TIMEOUT;
        end.stopped = "stopped by the timeout after " + std::to_string(plan.timeout_ms) +
                      " ms of virtual time";
    } catch (const platform::StoreImageError& e) {
        end.status = EXIT_FAILURE_STATUS;
        end.stopped = e.what();
    } catch (...) {
        // The front end belongs to the caller, so it is detached on this way out as well as on the
        // normal one.
        machine->set_front_end(nullptr);
        if (!plan.store.empty() && setup.editor_leaving && setup.editor_leaving())
            keep_store_of_left_pass(*machine);
        throw;
    }
    machine->set_front_end(nullptr);
    return end;
}

}  // namespace app::dap
