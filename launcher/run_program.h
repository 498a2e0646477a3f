#pragma once
// Replacing the launcher with another program: the command line is split at blanks
// into a path and arguments, and DOS runs that program in place of the launcher.

#include <array>
#include <cstdint>

#include "platform/machine/program_bus.h"

namespace launcher {

constexpr size_t RUN_COMMAND_MAX = 128;
// Every token a 128-character line can hold, plus the null pointer.
constexpr size_t RUN_ARGV_ENTRIES = 66;

// The working copy holds each token at the position it has in the command, ended by a 0
// where a blank followed it; argv points into it and ends with a null pointer.
struct CommandLine {
    std::array<char, RUN_COMMAND_MAX + 1> copy{};
    std::array<const char*, RUN_ARGV_ENTRIES> argv{};
    size_t count = 0;  // arguments before the null pointer
};

// False, and nothing split, for a command longer than RUN_COMMAND_MAX characters.
bool split_command(const char* command, CommandLine& line);

// Returns only when the program could not be started, after "ERROR while executing"
// and the system's reason on the console; a command that is too long returns silently.
void run_program(platform::ProgramBus bus, const char* command);

}  // namespace launcher
