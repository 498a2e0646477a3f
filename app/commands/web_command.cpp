// nimbaro web (SCRIPT | --store FILE) -o DIR [--name NAME] [--title TEXT] [--player DIR]:
// the device as a web page. A script runs the way nimbaro run runs it, in a store of its
// own; a store boots into the launcher's menu (or straight into its script NAME). The
// folder can be served by any static web server.

#include <memory>

#include "app/cli/report.h"
#include "app/commands.h"
#include "app/export/web_export.h"
#include "app/run/script_source.h"

namespace app {

namespace {

struct WebOptions {
    std::string script;
    std::string store;
    std::string output;
    std::string name;
    std::string title;
    std::string player;
};

Outcome check_title(const std::string& title) {
    if (title.size() > MAX_TITLE_BYTES)
        return usage_fault("--title: at most " + std::to_string(MAX_TITLE_BYTES) + " bytes");
    for (const char c : title)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return usage_fault("--title: no control characters");
    return done();
}

int export_web(const WebOptions& o) {
    if (o.script.empty() == o.store.empty())
        return report_fault(usage_fault("give either a SCRIPT or --store FILE"));
    if (const Outcome ok = check_title(o.title); !ok) return report_fault(ok.fault());
    auto what =
        o.store.empty()
            ? export_script(o.script, o.name.empty() ? default_script_name(o.script) : o.name)
            : export_store(o.store, o.name);
    if (!what) return report_fault(what.fault());
    if (!o.title.empty()) what->title = o.title;
    const Outcome written =
        write_web_folder(o.output, o.player.empty() ? default_player_folder() : o.player, *what);
    if (!written) return report_fault(written.fault());
    report("wrote the page to " + o.output + " (serve the folder and open index.html)");
    return 0;
}

}  // namespace

}  // namespace app

void add_web_command(CLI::App& cli, CommandRun* run) {
    using namespace app;
    auto o = std::make_shared<WebOptions>();
    CLI::App* cmd = cli.add_subcommand(
        "web",
        "export a script or a store as a static web page that plays the device in a browser");
    cmd->add_option("script", o->script,
                    "the script to play: Lua source (compiled first) or a device chunk")
        ->type_name("SCRIPT");
    cmd->add_option("--store", o->store, "a store image to boot into the launcher's menu instead")
        ->type_name("FILE");
    cmd->add_option("-o,--output", o->output, "the folder to write (made when missing)")
        ->required()
        ->type_name("DIR");
    cmd->add_option("--name", o->name,
                    "the script's name in the store (default: the file's base name in upper "
                    "case, cut to 8 characters); with --store, a script of the store to start "
                    "instead of the menu")
        ->type_name("NAME");
    cmd->add_option("--title", o->title, "the page's title")->type_name("TEXT");
    cmd->add_option("--player", o->player,
                    "the folder of the web player (default: the web build of this checkout)")
        ->type_name("DIR");
    cmd->callback([run, o] { *run = [o] { return export_web(*o); }; });
}
