#include "nimbaro_process.h"

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace app::testing_support {

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string scratch_folder(const std::string& test_name) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() /
                                         ("nimbaro-test-" + std::to_string(getpid())) / test_name;
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

ProcessResult run_nimbaro(const std::string& args, const std::string& environment) {
    static int serial = 0;
    const std::string base = scratch_folder("process-" + std::to_string(++serial));
    const std::string command = environment + " " NIMBARO_EXE " " + args + " </dev/null >" + base +
                                "/out 2>" + base + "/err";
    const int raw = std::system(command.c_str());
    ProcessResult r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = read_text(base + "/out");
    r.err = read_text(base + "/err");
    return r;
}

}  // namespace app::testing_support
