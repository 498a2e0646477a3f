// nimbaro dap: a debug adapter for editors. It speaks the Debug Adapter Protocol on
// standard input and output and runs the launched script headless, in virtual time,
// under the debugger; the device's console text goes to the editor as output.

#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "app/commands.h"
#include "app/dap/dap_session.h"
#include "app/run/stop_signals.h"

namespace app {

namespace {

int serve_editor() {
    // An editor that goes away closes our output; its end is seen on the input.
    std::signal(SIGPIPE, SIG_IGN);
    // A stop signal ends the session as the editor's leaving does: the run stops at its
    // next moment and its store is written back.
    const StopSignals stop_signals;
    dap::MessageOut out([](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    });
    dap::DapSession session(out, [](char* into, size_t size) -> long {
        return long(::read(STDIN_FILENO, into, size));
    });
    const int status = session.serve();
    if (const int signal = StopSignals::requested()) return stop_status(signal);
    return status;
}

}  // namespace

}  // namespace app

void add_dap_command(CLI::App& cli, CommandRun* run) {
    CLI::App* cmd = cli.add_subcommand(
        "dap",
        "debug adapter for editors: speaks the Debug Adapter Protocol on standard input and "
        "output, and runs the launched script headless under the debugger (breakpoints, "
        "stepping, stepping back, the paused state); see docs/debugging.md");
    cmd->callback([run] { *run = [] { return app::serve_editor(); }; });
}
