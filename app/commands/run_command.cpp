// nimbaro run SCRIPT [--store FILE] [--name NAME] [RUN OPTIONS]: the script goes into the
// file area of the store (a fresh one, discarded at the end, when no --store is given),
// then the launcher's own set-up and hand-off run for its name, so the script sees
// exactly what it would see after being picked in the menu.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "app/cli/report.h"
#include "app/commands.h"
#include "app/debugger/debug_setup.h"
#include "app/run/device_programs.h"
#include "app/run/device_session.h"
#include "app/run/host_files.h"
#include "app/run/script_profile.h"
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
    bool watch = false;
    bool profile = false;
    std::string profile_out;
    bool stats = false;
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
    auto first_chunk = script_chunk(o.script);
    if (!first_chunk) return report_fault(first_chunk.fault());
    // The chunk that goes into the store at every start; --watch replaces it.
    auto chunk = std::make_shared<std::vector<uint8_t>>(std::move(*first_chunk));

    auto drive = DeviceDrive::make();
    if (!drive) return report_fault(drive.fault());

    DeviceSession session;
    session.script = name;
    session.store_image = o.store;
    ScriptReport script_report(options->warn);
    session.report = &script_report;
    ScriptProfile profile;
    const bool profiling = o.profile || !o.profile_out.empty();
    if (profiling) script_report.profile_into(&profile);
    RunStats stats;
    if (o.stats) script_report.stats_into(&stats);
    const auto debugger = debugger_for(*options, script_report, session, o.script);
    const auto started = std::chrono::steady_clock::now();
    session.prepare = [&](platform::Machine& machine) -> Outcome {
        (*drive)->install(machine, &script_report);
        launcher::StoreEditor editor(machine);
        const int16_t result = editor.put(launcher::STORE_FILE_AREA, name, *chunk);
        if (result != launcher::STORE_OK)
            return file_fault(o.store.empty() ? o.script : o.store,
                              "cannot store " + name + ": " + store_change_fault(result));
        return done();
    };
    session.make_program = [name] { return make_direct_launch(name); };
    session.restart_script = [](const std::string& script) { return make_direct_launch(script); };
    if (o.watch) {
        // A change that compiles starts the script again; one that does not is reported
        // and the running version stays until the next change.
        session.changed = [&o, &script_report, chunk,
                           stamp = stamp_of(o.script)](std::string& problem) mutable {
            const FileStamp now = stamp_of(o.script);
            if (now == stamp) return false;
            stamp = now;
            auto fresh = script_chunk(o.script);
            if (!fresh) {
                problem = fresh.fault().message;
                script_report.note("nimbaro: " + problem);
                return false;
            }
            *chunk = std::move(*fresh);
            return true;
        };
    }
    session.argv = launcher_argv();
    // --stats reads the machine as the run left it; and the launcher's set-up ends the
    // run when the store has no room for its work file.
    session.finished = [&](platform::Machine& machine, int status) {
        if (o.stats) {
            const std::chrono::duration<double> real = std::chrono::steady_clock::now() - started;
            std::fputs(stats.summary(machine, real.count()).c_str(), stderr);
        }
        if (status != EXIT_FAILURE_STATUS) return;
        if (const auto note = store_full_note(machine)) report(*note);
    };
    int status = run_device_session(*options, session);
    if (profiling) {
        if (o.profile) std::fputs(profile.table().c_str(), stderr);
        if (!o.profile_out.empty()) {
            const std::string text = profile.callgrind();
            const Outcome written = write_host_file(
                o.profile_out,
                std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
            if (!written) status = report_fault(written.fault());
        }
    }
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
    cmd->add_flag("--watch", o->watch,
                  "run again whenever SCRIPT changes, on the same store, the display staying "
                  "open; a version that does not compile is reported and the last good one "
                  "stays; when the script ends it waits for the next change (F5 restarts it "
                  "by hand in a window or terminal)");
    cmd->add_flag("--profile", o->profile,
                  "at the end, print the functions and source lines that took the most "
                  "device time (instructions and waits), with their shares");
    cmd->add_option("--profile-out", o->profile_out,
                    "write the profile to FILE in the callgrind format, for profile viewers")
        ->type_name("FILE");
    cmd->add_flag("--stats", o->stats,
                  "at the end, print the run's figures: device memory at the end and at most "
                  "against the limit, free room in the store, the device's CPU load, grey "
                  "pictures a second, and the speed against real time");
    add_run_options(*cmd, o->run);
    cmd->callback([run, o] { *run = [o] { return run_script(*o); }; });
}
