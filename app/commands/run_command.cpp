// nimbaro run SCRIPT [--store FILE] [--name NAME] [RUN OPTIONS]: the script goes into the
// file area of the store (a fresh one, discarded at the end, when no --store is given),
// then the launcher's own set-up and hand-off run for its name, so the script sees
// exactly what it would see after being picked in the menu.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>

#include "app/cli/report.h"
#include "app/commands.h"
#include "app/debugger/debug_setup.h"
#include "app/run/device_programs.h"
#include "app/run/device_session.h"
#include "app/run/run_pictures.h"
#include "app/run/script_figures.h"
#include "app/run/script_report.h"
#include "app/run/script_source.h"
#include "app/run/store_room.h"
#include "app/store/store_session.h"

namespace app {

namespace {

struct RunCommandOptions {
    std::string script;
    std::string store;
    std::string name;
    RunOptions run;
    std::vector<std::string> pictures;  // N=IMAGE
    bool watch = false;
    ScriptFigureOptions figures;
};

// What tells a changed file from the same one: its time and size.
struct FileStamp {
    std::filesystem::file_time_type time{};
    uintmax_t size = 0;
    bool operator==(const FileStamp&) const = default;
};

FileStamp stamp_of(const std::string& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.time = std::filesystem::last_write_time(path, error);
    stamp.size = std::filesystem::file_size(path, error);
    return stamp;
}

int run_script(const RunCommandOptions& o) {
    auto options = check_run_options(o.run);
    if (!options) return report_fault(options.fault());
    const std::string name = o.name.empty() ? default_script_name(o.script) : o.name;
    if (name.empty() || name.size() > 8)
        return report_fault(usage_fault("--name: \"" + name + "\" must be 1 to 8 characters"));
    // The pictures that go into the store at every start; --watch reads them again.
    auto pictures = std::make_shared<std::vector<RunPicture>>();
    for (const std::string& given : o.pictures) {
        auto picture = parse_run_picture(given);
        if (!picture) return report_fault(picture.fault());
        pictures->push_back(std::move(*picture));
    }
    auto first_chunk = script_chunk(o.script);
    if (!first_chunk) return report_fault(first_chunk.fault());
    for (RunPicture& picture : *pictures)
        if (const Outcome loaded = load_run_picture(picture); !loaded)
            return report_fault(loaded.fault());
    // The chunk that goes into the store at every start; --watch replaces it.
    auto chunk = std::make_shared<std::vector<uint8_t>>(std::move(*first_chunk));

    auto drive = DeviceDrive::make();
    if (!drive) return report_fault(drive.fault());

    DeviceSession session;
    session.script = name;
    session.store_image = o.store;
    ScriptReport script_report(options->warn);
    session.report = &script_report;
    const ScriptFigures figures(o.figures, script_report);
    const auto debugger = debugger_for(*options, script_report, session, o.script);
    session.prepare = [&](platform::Machine& machine) -> Outcome {
        (*drive)->install(machine, &script_report);
        launcher::StoreEditor editor(machine);
        const int16_t result = editor.put(launcher::STORE_FILE_AREA, name, *chunk);
        if (result != launcher::STORE_OK)
            return file_fault(o.store.empty() ? o.script : o.store,
                              "cannot store " + name + ": " + store_change_fault(result));
        return put_run_pictures(machine, *pictures, o.store.empty() ? o.script : o.store);
    };
    session.make_program = [name] { return make_direct_launch(name); };
    session.restart_script = [](const std::string& script) { return make_direct_launch(script); };
    if (o.watch) {
        // A change that compiles (and pictures that read) starts the script again; one
        // that does not is reported and the running version stays until the next change.
        std::vector<FileStamp> stamps{stamp_of(o.script)};
        for (const RunPicture& picture : *pictures) stamps.push_back(stamp_of(picture.path));
        session.changed = [&o, &script_report, chunk, pictures,
                           stamps = std::move(stamps)](std::string& problem) mutable {
            std::vector<bool> moved(stamps.size());
            bool any = false;
            for (size_t i = 0; i < stamps.size(); ++i) {
                const FileStamp now = stamp_of(i == 0 ? o.script : (*pictures)[i - 1].path);
                moved[i] = !(now == stamps[i]);
                any = any || moved[i];
                stamps[i] = now;
            }
            if (!any) return false;
            const auto fail = [&](const Fault& fault) {
                problem = fault.message;
                script_report.note("nimbaro: " + problem);
                return false;
            };
            std::optional<std::vector<uint8_t>> fresh_chunk;
            if (moved[0]) {
                auto fresh = script_chunk(o.script);
                if (!fresh) return fail(fresh.fault());
                fresh_chunk = std::move(*fresh);
            }
            std::vector<RunPicture> fresh_pictures = *pictures;
            for (size_t i = 1; i < stamps.size(); ++i) {
                if (!moved[i]) continue;
                if (const Outcome loaded = load_run_picture(fresh_pictures[i - 1]); !loaded)
                    return fail(loaded.fault());
            }
            if (fresh_chunk) *chunk = std::move(*fresh_chunk);
            *pictures = std::move(fresh_pictures);
            return true;
        };
    }
    session.argv = launcher_argv();
    // --stats reads the machine as the run left it; and the launcher's set-up ends the
    // run when the store has no room for its work file.
    session.finished = [&](platform::Machine& machine, int status) {
        figures.device_stopped(machine);
        if (status != EXIT_FAILURE_STATUS) return;
        if (const auto note = store_full_note(machine)) report(*note);
    };
    const int status = figures.run_over(run_device_session(*options, session));
    // The device's own return code is 0 after an error; the shell hears of it.
    return status == 0 && script_report.script_ended_by_error() ? EXIT_SCRIPT_ERROR : status;
}

}  // namespace

}  // namespace app

void add_run_command(CLI::App& cli, CommandRun* run) {
    using namespace app;
    auto o = std::make_shared<RunCommandOptions>();
    CLI::App* cmd = cli.add_subcommand(
        "run",
        "run one script: Lua source (compiled first) or a device chunk, put into the file "
        "area and started by the launcher's own hand-off, without its menu");
    cmd->add_option("script", o->script, "the script file")->required()->type_name("SCRIPT");
    cmd->add_option("--store", o->store,
                    "store image to run in, and to keep the script and its saves in "
                    "(default: a fresh store, discarded at the end)")
        ->type_name("FILE");
    cmd->add_option("--name", o->name,
                    "the script's name in the store (default: the file's base name in upper "
                    "case, cut to 8 characters)")
        ->type_name("NAME");
    cmd->add_option("--picture", o->pictures,
                    "put IMAGE (a 128 x 64 PNG, PBM or PGM) into the store as picture PICTn "
                    "before the script starts, as \"store add-picture\" does; may be given "
                    "for several pictures")
        ->type_name("N=IMAGE")
        ->allow_extra_args(false);
    cmd->add_flag("--watch", o->watch,
                  "run again whenever SCRIPT or a --picture image changes, on the same store, "
                  "the display staying "
                  "open; a version that does not compile is reported and the last good one "
                  "stays; when the script ends it waits for the next change (F5 restarts it "
                  "by hand in a window or terminal)");
    add_script_figure_options(*cmd, o->figures);
    add_run_options(*cmd, o->run);
    cmd->callback([run, o] { *run = [o] { return run_script(*o); }; });
}
