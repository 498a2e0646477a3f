// nimbaro compile SRC.lua [-o OUT] [--list]: Lua source to a device chunk.
// The default output is SRC with the extension .lc. Errors read
// "FILE:LINE: message" on standard error, with exit status 1.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <sstream>

#include "commands.h"
#include "lcompile.h"

namespace {

// Filled by CLI11 during the parse and read only when the stored command runs; an empty output
// means the default name.
struct CompileOptions {
    std::string source;
    std::string output;
    bool list = false;
};

// A dot counts only after the last slash: "game.lua" gives "game.lc", while "a.b/game" gives
// "a.b/game.lc".
std::string default_output(const std::string& source) {
    std::string::size_type slash = source.find_last_of('/');
    std::string::size_type dot = source.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return source + ".lc";
    return source.substr(0, dot) + ".lc";
}

int run_compile(const CompileOptions& options) {
    std::ifstream in(options.source, std::ios::binary);
    if (!in) {
        std::cerr << options.source << ": cannot open the file\n";
        return 1;
    }
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CompileResult result = compile_script(text, options.source, options.list);
    if (!result.ok()) {
        std::cerr << result.error << "\n";
        return 1;
    }
    std::string output = options.output.empty() ? default_output(options.source) : options.output;
    // The chunk is written beside the output and then renamed over it, so a failed write leaves an
    // earlier output as it was.
    std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(result.chunk.data()),
                  static_cast<std::streamsize>(result.chunk.size()));
        // Flushing brings a write error out here. A failed open is caught too, since the stream
        // stays in its failed state.
        if (!out.flush()) {
            std::cerr << output << ": cannot write the chunk\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    // The inner block has closed the stream by now, so the whole chunk is in the file before it
    // takes its final name.
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::cerr << output << ": cannot write the chunk\n";
        std::remove(temporary.c_str());
        return 1;
    }
    if (options.list) std::cout << result.listing;
    return 0;
}

}  // namespace

void add_compile_command(CLI::App& app, CommandRun* run) {
    // Both lambdas share ownership, because the options are filled and read after this function
    // has returned.
    auto options = std::make_shared<CompileOptions>();
    CLI::App* cmd = app.add_subcommand("compile", "compile Lua source to a device chunk");
    cmd->add_option("source", options->source, "Lua source file")->required();
    cmd->add_option("-o,--output", options->output, "output chunk (default: SOURCE with .lc)");
    cmd->add_flag("--list", options->list, "list every function's instructions and constants");
    cmd->callback([options, run] { *run = [options] { return run_compile(*options); }; });
}
