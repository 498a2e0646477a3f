/*
 * Builds the CLI11 command tree, checks the leading command words by hand, lets CLI11 parse the
 * rest, and then runs the chosen command. Parsing runs no command: the chosen subcommand's
 * callback only stores a function in the CommandRun that nimbaro_main owns, and that function is
 * called once parsing has succeeded. This keeps usage errors, with status 2, apart from failures
 * of the command itself.
 */
#include <cstdio>
#include <exception>

#include "app/cli/fault.h"
#include "app/cli/printable.h"
#include "app/commands.h"

namespace app {

namespace {
constexpr const char* DESCRIPTION =
    "nimbaro: the handheld with its launcher TAVERLIN and its Lua interpreter VALDRUNE, "
    "in a window, a terminal or headless; and the tools around them.";
}

void build_command_line(CLI::App& cli, CommandRun* run) {
    cli.description(DESCRIPTION);
    cli.name("nimbaro");
    // Exactly one subcommand must be given, so a bare "nimbaro" is a parse error.
    cli.require_subcommand(1);
    cli.set_version_flag("--version", std::string("nimbaro ") + NIMBARO_VERSION);
    cli.footer(
        "Exit status: the DOS return code of the last program; 3 when the script of "
        "\"nimbaro run\" ended by a run-time error (the device itself returns 0 then; "
        "\"boot\" keeps the launcher's status); 124 when --timeout stopped the run; 130 "
        "when the user stopped it; 2 for a usage error; 1 when nimbaro itself failed.");
    add_boot_command(cli, run);
    add_run_command(cli, run);
    add_compile_command(cli, run);
    add_store_command(cli, run);
    add_web_command(cli, run);
#ifndef __EMSCRIPTEN__  // the page has no editor to talk to
    add_dap_command(cli, run);
#endif
}

int nimbaro_main(int argc, char** argv, std::span<const AddCommand> more_commands) {
    CLI::App cli;
    CommandRun run;
    build_command_line(cli, &run);
    // These join before the words are checked below, or their names would be refused as unknown.
    for (const AddCommand add : more_commands) add(cli, &run);
    // An unknown command word is named as such, at either level, before CLI11 would
    // take it for a stray argument.
    const auto names = [](const CLI::App& parent) {
        std::string list;
        const auto subs = parent.get_subcommands({});
        // The last name is joined by "or": a, b and c give "a, b or c".
        for (size_t i = 0; i < subs.size(); ++i)
            list += (i == 0 ? "" : i + 1 == subs.size() ? " or " : ", ") + subs[i]->get_name();
        return list;
    };
    const auto find = [](const CLI::App& parent, const char* name) -> const CLI::App* {
        for (const CLI::App* sub : parent.get_subcommands({}))
            if (sub->check_name(name)) return sub;
        return nullptr;
    };
    // A first word that begins with a dash, such as --help, is left to CLI11.
    if (argc > 1 && argv[1][0] != '-') {
        const CLI::App* command = find(cli, argv[1]);
        if (!command) {
            std::fprintf(stderr, "nimbaro: unknown command \"%s\" (%s)\n",
                         printable(argv[1]).c_str(), names(cli).c_str());
            return EXIT_USAGE;
        }
        // Only a command with subcommands of its own has its second word checked; in "run
        // game.lua" that word is an argument.
        if (argc > 2 && argv[2][0] != '-' && !command->get_subcommands({}).empty() &&
            !find(*command, argv[2])) {
            std::fprintf(stderr, "nimbaro: unknown command \"%s %s\" (%s)\n",
                         printable(argv[1]).c_str(), printable(argv[2]).c_str(),
                         names(*command).c_str());
            return EXIT_USAGE;
        }
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // The help and version exceptions derive from ParseError, so they must be caught before
        // it. For them exit() prints the text and gives 0.
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(
            stderr, "nimbaro: %s\nRun \"nimbaro --help\" or \"nimbaro COMMAND --help\" for more.\n",
            printable(e.what()).c_str());
        return EXIT_USAGE;
    }
    // Calling an empty std::function would throw.
    if (!run) return EXIT_USAGE;
    try {
        return run();
    } catch (const std::exception& e) {
        // Not expected: every command reports its own faults. Still, say what failed
        // in words the user can act on rather than a library's.
        std::fprintf(stderr, "nimbaro: the command failed unexpectedly (%s)\n", e.what());
        return EXIT_FAILURE_STATUS;
    }
}

}  // namespace app
