// nimbaro compile SRC.lua [-o OUT] [--list]: Lua source to a device chunk.
// The default output is SRC with the extension .lc. Errors read
// "FILE:LINE: message" on standard error, with exit status 1.
#include <iostream>
#include <memory>

#include "app/cli/printable.h"
#include "app/cli/report.h"
#include "app/commands.h"
#include "app/run/host_files.h"
#include "lcompile.h"

namespace {

struct CompileOptions {
    std::string source;
    std::string output;
    bool list = false;
};

std::string default_output(const std::string& source) {
    std::string::size_type slash = source.find_last_of('/');
    std::string::size_type dot = source.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return source + ".lc";
    return source.substr(0, dot) + ".lc";
}

// Lua source is text of any length a person writes; far below this.
constexpr uint64_t MAX_SOURCE_BYTES = 16u << 20;

int run_compile(const CompileOptions& options) {
    const std::string output =
        options.output.empty() ? default_output(options.source) : options.output;
    if (const app::Outcome can = app::check_output_path(output); !can)
        return app::report_fault(can.fault());
    auto source = app::read_host_file(options.source, MAX_SOURCE_BYTES, "a Lua source can be");
    if (!source) return app::report_fault(source.fault());
    const std::string text(source->begin(), source->end());
    CompileResult result = compile_script(text, options.source, options.list);
    if (!result.ok()) {
        // FILE:LINE: message, as editors read it; a bad token of the source may hold any byte.
        std::cerr << app::printable(result.error) << "\n";
        return app::EXIT_FAILURE_STATUS;
    }
    if (const app::Outcome written = app::write_host_file(output, result.chunk); !written)
        return app::report_fault(written.fault());
    if (options.list) std::cout << result.listing;
    return 0;
}

}  // namespace

void add_compile_command(CLI::App& app, CommandRun* run) {
    auto options = std::make_shared<CompileOptions>();
    CLI::App* cmd = app.add_subcommand("compile", "compile Lua source to a device chunk");
    cmd->add_option("source", options->source, "Lua source file")->required()->type_name("SRC.lua");
    cmd->add_option("-o,--output", options->output, "output chunk (default: SRC with .lc)")
        ->type_name("OUT");
    cmd->add_flag("--list", options->list, "list every function's instructions and constants");
    cmd->callback([options, run] { *run = [options] { return run_compile(*options); }; });
}
