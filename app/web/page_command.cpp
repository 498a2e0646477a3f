// nimbaro page --store FILE [--script NAME] [RUN OPTIONS]: what the web player's page
// runs. The store boots into the launcher's menu, or runs its script NAME the way
// nimbaro run does, on the page's canvas; the store image is written back after each
// program, where the page picks it up to keep it. The run options serve tests and
// demonstrations: a key timeline, a seed, a timeout.

#include <emscripten.h>

#include <memory>

#include "app/cli/report.h"
#include "app/commands.h"
#include "app/run/device_programs.h"
#include "app/run/device_session.h"
#include "app/web/page_display.h"

namespace app {

namespace {

EM_JS(void, page_session_ended, (int status), {
    if (Module.pageEnded) Module.pageEnded(status);
});

struct PageOptions {
    std::string store;
    std::string script;
    RunOptions run;
};

int run_page(const PageOptions& o) {
    auto options = check_run_options(o.run);
    if (!options) return report_fault(options.fault());
    auto drive = DeviceDrive::make();
    if (!drive) return report_fault(drive.fault());
    DeviceSession session;
    session.script = o.script;
    session.store_image = o.store;
    session.prepare = [&](platform::Machine& machine) -> Outcome {
        (*drive)->install(machine);
        return done();
    };
    if (o.script.empty()) {
        session.make_program = make_launcher;
        session.again_after_exec = true;
    } else {
        const std::string name = o.script;
        session.make_program = [name] { return make_direct_launch(name); };
    }
    session.argv = launcher_argv();
    // --display none: the same run without the page (a headless check of the player).
    if (o.run.display.empty()) {
        session.display = [](const SessionLabel& label) -> std::unique_ptr<platform::FrontEnd> {
            return std::make_unique<PageDisplay>(label);
        };
        // The page keeps showing what the run left, as a screenshot would save it.
        session.show_last_picture = [](const platform::LcdImage& picture, uint8_t contrast) {
            paint_page(picture, contrast, PageStatus{.last = true});
        };
    }
    const int status = run_device_session(*options, session);
    page_session_ended(status);
    return status;
}

}  // namespace

}  // namespace app

void add_page_command(CLI::App& cli, CommandRun* run) {
    using namespace app;
    auto o = std::make_shared<PageOptions>();
    CLI::App* cmd =
        cli.add_subcommand("page", "run the device on the web page's canvas (the web player)");
    cmd->add_option("--store", o->store, "the store image to boot and keep")
        ->required()
        ->type_name("FILE");
    cmd->add_option("--script", o->script,
                    "a script of the file area to run instead of the launcher's menu")
        ->type_name("NAME");
    add_run_options(*cmd, o->run);
    cmd->callback([run, o] { *run = [o] { return run_page(*o); }; });
}
