#pragma once
// The manual page nimbaro(1) and the bash completion, made from the command line's own
// commands, options and help texts, so that they say what --help says.

#include <CLI/CLI.hpp>
#include <string>

namespace app {

// roff, for man(1).
std::string manual_page(const CLI::App& cli);
// A bash completion script for the commands, subcommands and options.
std::string bash_completion(const CLI::App& cli);

}  // namespace app
