#include <cstdio>
#include <exception>

#include "app/cli/fault.h"
#include "app/commands.h"

namespace app {

namespace {
constexpr const char* DESCRIPTION =
    "nimbaro: the handheld with its launcher TAVERLIN and its Lua interpreter VALDRUNE, "
    "in a window, a terminal or headless; and the tools around them.";
}

int nimbaro_main(int argc, char** argv) {
    CLI::App cli{DESCRIPTION, "nimbaro"};
    cli.require_subcommand(1);
    cli.footer(
        "Exit status: the DOS return code of the last program; 3 when the script of "
        "\"nimbaro run\" ended by a run-time error (the device itself returns 0 then; "
        "\"boot\" keeps the launcher's status); 124 when --timeout stopped the run; 130 "
        "when the user stopped it; 2 for a usage error; 1 when nimbaro itself failed.");
    CommandRun run;
    add_boot_command(cli, &run);
    add_run_command(cli, &run);
    add_compile_command(cli, &run);
    add_store_command(cli, &run);
    const auto known = [&](const char* name) {
        for (const CLI::App* sub : cli.get_subcommands({}))
            if (sub->check_name(name)) return true;
        return false;
    };
    if (argc > 1 && argv[1][0] != '-' && !known(argv[1])) {
        std::fprintf(stderr, "nimbaro: unknown command \"%s\" (boot, run, compile or store)\n",
                     argv[1]);
        return EXIT_USAGE;
    }
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::fprintf(
            stderr, "nimbaro: %s\nRun \"nimbaro --help\" or \"nimbaro COMMAND --help\" for more.\n",
            e.what());
        return EXIT_USAGE;
    }
    if (!run) return EXIT_USAGE;
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nimbaro: internal error: %s\n", e.what());
        return EXIT_FAILURE_STATUS;
    }
}

}  // namespace app
