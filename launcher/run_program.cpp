#include "launcher/run_program.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "devlib/dos_calls.h"
#include "launcher/launcher_map.h"

namespace launcher {

namespace {

// The runtime's texts for the error numbers its exec service gives.
const char* runtime_error_text(int error) {
    switch (error) {
        case ENOENT:
            return "No such file or directory";
        case ENOEXEC:
            return "Exec format error";
        case ENOMEM:
            return "Not enough memory";
        case E2BIG:
            return "Arg list too long";
        case EACCES:
            return "Permission denied";
        default:
            return "Unknown error";
    }
}

// The runtime's standard error report: the text, ": ", the reason, a line feed.
void runtime_perror(platform::ProgramBus bus, const char* text, int error) {
    devlib::dos_write(bus, std::string(text) + ": " + runtime_error_text(error) + "\n");
}

}  // namespace

bool split_command(const char* command, CommandLine& line) {
    const size_t length = std::strlen(command);
    if (length > RUN_COMMAND_MAX) return false;
    size_t closed = 0;
    size_t open_length = 0;
    // The terminator is walked like any other character that is not a blank, so it
    // closes the last token (an empty one after a trailing blank).
    for (size_t i = 0; i <= length; ++i) {
        const char c = command[i];
        if (c != ' ') {
            if (open_length == 0) line.argv[closed] = &line.copy[i];
            line.copy[i] = c;
            ++open_length;
        } else if (open_length > 0) {
            line.copy[i] = 0;
            ++closed;
            open_length = 0;
        }
    }
    line.argv[closed + 1] = nullptr;
    line.count = closed + 1;
    return true;
}

void run_program(platform::ProgramBus bus, const char* command) {
    CommandLine line;
    if (!split_command(command, line)) return;
    const std::vector<std::string> argv(line.argv.begin(), line.argv.begin() + long(line.count));
    const int error = devlib::dos_exec(bus, EXEC_SCRATCH, argv[0], argv);
    runtime_perror(bus, "ERROR while executing", error);
}

}  // namespace launcher
