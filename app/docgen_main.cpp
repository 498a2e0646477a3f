// nimbaro-docgen man|bash: the manual page or the bash completion of nimbaro, made
// from its command line at build time; window-picture LCD.png STATS OUT.png: the
// README's picture of a window (docs_window_picture.h).
#include <cstdio>
#include <cstring>

#include "app/commands.h"
#include "app/docs_window_picture.h"
#include "app/manual/manual_page.h"

int main(int argc, char** argv) {
    CLI::App cli;
    CommandRun run;
    app::build_command_line(cli, &run);
    if (argc == 2 && std::strcmp(argv[1], "man") == 0) {
        std::fputs(app::manual_page(cli).c_str(), stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "bash") == 0) {
        std::fputs(app::bash_completion(cli).c_str(), stdout);
        return 0;
    }
    if (argc == 5 && std::strcmp(argv[1], "window-picture") == 0)
        return app::make_window_picture(argv[2], argv[3], argv[4]);
    std::fputs("usage: nimbaro-docgen man|bash|window-picture LCD.png STATS OUT.png\n", stderr);
    return 2;
}
