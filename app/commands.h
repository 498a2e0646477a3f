#pragma once
// The subcommands of nimbaro. Each registers its options on the app and, when it is the
// one chosen, sets the function that runs it; that function returns the exit status and
// has printed its own messages.

#include <CLI/CLI.hpp>
#include <functional>
#include <span>

using CommandRun = std::function<int()>;
using AddCommand = void (*)(CLI::App& app, CommandRun* run);

void add_boot_command(CLI::App& app, CommandRun* run);
void add_run_command(CLI::App& app, CommandRun* run);
void add_store_command(CLI::App& app, CommandRun* run);
void add_compile_command(CLI::App& app, CommandRun* run);
void add_web_command(CLI::App& app, CommandRun* run);
void add_dap_command(CLI::App& app, CommandRun* run);

namespace app {
// The whole command line: parses, runs the chosen command, reports usage errors with
// status 2 and nimbaro's own failures with status 1. A build may bring commands of its
// own (the web player's page).
int nimbaro_main(int argc, char** argv, std::span<const AddCommand> more_commands = {});
// The commands, options and texts of the command line, for nimbaro_main and for the
// manual page and shell completion made from them.
void build_command_line(CLI::App& cli, CommandRun* run);
}  // namespace app
