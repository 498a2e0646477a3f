// The web player: nimbaro built for the browser, with the page's own command.
#include "app/commands.h"

void add_page_command(CLI::App& app, CommandRun* run);

int main(int argc, char** argv) {
    const AddCommand page[] = {add_page_command};
    return app::nimbaro_main(argc, argv, page);
}
