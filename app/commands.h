// The subcommands of nimbaro; each registers its options on the app and
// sets the function that runs it.
#ifndef commands_h
#define commands_h

#include <functional>

#include <CLI/CLI.hpp>

using CommandRun = std::function<int()>;

void add_compile_command(CLI::App& app, CommandRun* run);

#endif
