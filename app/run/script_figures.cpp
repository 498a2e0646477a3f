/*
 * Connects the figure options with the script report and gives the results out at the end. The
 * constructor hands the report pointers to the profile and the statistics, and scripts fill them
 * through it while the device runs. device_stopped then prints the statistics while the machine
 * still exists, and run_over prints or writes the profile and settles the exit status.
 */
#include "app/run/script_figures.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <span>

#include "app/cli/report.h"
#include "app/run/host_files.h"

namespace app {

void add_script_figure_options(CLI::App& cmd, ScriptFigureOptions& o) {
    cmd.add_flag("--profile", o.profile,
                 "at the end, print the functions and source lines that took the most "
                 "device time (instructions and waits), with their shares");
    cmd.add_option("--profile-out", o.profile_out,
                   "write the profile to FILE in the callgrind format, for profile viewers")
        ->type_name("FILE");
    cmd.add_flag("--stats", o.stats,
                 "at the end, print the run's figures: device memory at the end and at most "
                 "against the limit, free room in the store, the device's CPU load, grey "
                 "pictures a second, and the speed against real time");
}

// Real time for --stats counts from here, so what happens between construction and the start of
// the device is included. `options' is kept by reference and must outlive this object.
ScriptFigures::ScriptFigures(const ScriptFigureOptions& options, ScriptReport& report)
    : options_(options), started_(std::chrono::steady_clock::now()) {
    // Both profile options share one profile; without either, the report is given none.
    if (options.profile || !options.profile_out.empty()) report.profile_into(&profile_);
    if (options.stats) report.stats_into(&stats_);
}

void ScriptFigures::device_stopped(platform::Machine& machine) const {
    if (!options_.stats) return;
    const std::chrono::duration<double> real = std::chrono::steady_clock::now() - started_;
    std::fputs(stats_.summary(machine, real.count()).c_str(), stderr);
}

// The table goes to standard error, apart from the script's own output, and just a failed write of
// the profile file replaces `status'.
int ScriptFigures::run_over(int status) const {
    if (options_.profile) std::fputs(profile_.table().c_str(), stderr);
    if (options_.profile_out.empty()) return status;
    const std::string text = profile_.callgrind();
    const Outcome written =
        write_host_file(options_.profile_out,
                        std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return written ? status : report_fault(written.fault());
}

}  // namespace app
