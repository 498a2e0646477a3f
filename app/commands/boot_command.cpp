// nimbaro boot [--store FILE] [RUN OPTIONS]: the device as its user knows it. The
// launcher's menu on the store; after each script the launcher starts again, as the
// device's menu comes back, until the launcher itself ends (Esc, or one of its error
// exits), whose status nimbaro ends with. --profile and --stats cover the scripts picked.

#include <cstdio>
#include <memory>

#include "app/cli/report.h"
#include "app/commands.h"
#include "app/debugger/debug_setup.h"
#include "app/run/default_store.h"
#include "app/run/device_programs.h"
#include "app/run/device_session.h"
#include "app/run/script_figures.h"
#include "app/run/script_report.h"
#include "app/run/store_room.h"

namespace app {

namespace {

struct BootOptions {
    std::string store;
    RunOptions run;
    ScriptFigureOptions figures;
};

int boot(const BootOptions& o) {
    auto options = check_run_options(o.run);
    if (!options) return report_fault(options.fault());
    std::string store = o.store;
    if (store.empty()) {
        auto made = ensure_default_store();
        if (!made) return report_fault(made.fault());
        store = *made;
    }
    auto drive = DeviceDrive::make();
    if (!drive) return report_fault(drive.fault());
    DeviceSession session;
    session.store_image = store;
    // Errors are reported, but the status stays the launcher's.
    ScriptReport script_report(options->warn);
    session.report = &script_report;
    const ScriptFigures figures(o.figures, script_report);
    const auto debugger = debugger_for(*options, script_report, session, {});
    session.prepare = [&](platform::Machine& machine) -> Outcome {
        (*drive)->install(machine, &script_report);
        return done();
    };
    session.make_program = make_launcher;
    // F5 starts the running script again, F8 the device from the launcher.
    session.restart_script = [](const std::string& script) { return make_direct_launch(script); };
    session.argv = launcher_argv();
    session.again_after_exec = true;
    // The launcher's set-up ends the run when the store has no room for its work file.
    session.finished = [&figures](platform::Machine& machine, int status) {
        figures.device_stopped(machine);
        if (status != EXIT_FAILURE_STATUS) return;
        if (const auto note = store_full_note(machine)) report(*note);
    };
    return figures.run_over(run_device_session(*options, session));
}

}  // namespace

}  // namespace app

void add_boot_command(CLI::App& cli, CommandRun* run) {
    using namespace app;
    auto o = std::make_shared<BootOptions>();
    CLI::App* cmd = cli.add_subcommand(
        "boot",
        "start the device: the launcher's menu on the store, back to the menu after each "
        "script, until Esc in the menu");
    cmd->add_option("--store", o->store,
                    "store image to boot (default: your own store in the XDG data folder, "
                    "made from the demo store on first use)")
        ->type_name("FILE");
    add_script_figure_options(*cmd, o->figures);
    add_run_options(*cmd, o->run);
    cmd->callback([run, o] { *run = [o] { return boot(*o); }; });
}
