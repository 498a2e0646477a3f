#pragma once
// Runs the nimbaro executable the way a user does, for end-to-end tests: arguments
// through the shell, standard output and error kept apart, the exit status.

#include <string>

namespace app::testing_support {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

// args is pasted into a shell command line after the executable's path; quote as needed.
ProcessResult run_nimbaro(const std::string& args, const std::string& environment = "");

// A fresh, empty folder for one test's files.
std::string scratch_folder(const std::string& test_name);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace app::testing_support
