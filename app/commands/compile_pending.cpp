// nimbaro compile comes with the script compiler.
#include <cstdio>

#include "app/commands.h"

void add_compile_command(CLI::App& app, CommandRun* run) {
    CLI::App* cmd = app.add_subcommand("compile", "compile Lua source to a device chunk");
    // Extra words and options are accepted, so the user hears that the compiler is absent instead
    // of getting a usage error.
    cmd->allow_extras();
    cmd->callback([run] {
        *run = [] {
            std::fprintf(stderr, "nimbaro: compile: the script compiler is not built in\n");
            return 1;
        };
    });
}
