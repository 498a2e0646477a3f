/*
 * Starts nimbaro through the shell with its output and errors sent to files in a scratch folder,
 * then reads those files back. run_nimbaro blocks until the end, while RunningNimbaro forks and
 * lets the test watch the output, send signals and finally collect the result with finish. A
 * positive pid_ means a child that has not been reaped yet, and the destructor, send and finish
 * rely on that.
 */
#include "nimbaro_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace app::testing_support {

// A file that can't be opened reads as empty text, which lets wait_for_output poll before the
// shell has created it.
std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void write_text(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

namespace {
// The test process's own folder under the temporary folder, removed when the process
// ends normally; a forked child that ends through exit() leaves it to its parent.
struct ScratchRoot {
    pid_t owner = getpid();
    std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("nimbaro-test-" + std::to_string(getpid()));
    ~ScratchRoot() {
        // The overload with an error code doesn't throw on a failed removal, which would end the
        // process from inside a destructor.
        std::error_code ignored;
        if (getpid() == owner) std::filesystem::remove_all(path, ignored);
    }
};
}  // namespace

std::string scratch_folder(const std::string& test_name) {
    // Made on the first call and shared by all later ones, so the whole process has one root.
    static const ScratchRoot root;
    const std::filesystem::path folder = root.path / test_name;
    // Asking for the same name again empties the folder, so files from the earlier call are gone.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder.string();
}

std::string under_virtual_x_server(const std::string& folder, const std::string& screen,
                                   const std::string& server_number) {
    // The inner quotes keep "-screen 0 1024x768x24" together as the one argument of -s. The result
    // has no trailing space; run_nimbaro puts one after its environment text.
    return "xvfb-run -a " + (server_number.empty() ? "" : "-n " + server_number + " ") + "-f " +
           folder + "/Xauthority -s '-screen 0 " + screen + "'";
}

ProcessResult run_nimbaro(const std::string& args, const std::string& environment) {
    // Numbers the folders, so that each run keeps its own out and err; atomic in case tests run
    // from several threads.
    static std::atomic<int> serial = 0;
    const std::string base = scratch_folder("process-" + std::to_string(++serial));
    const std::string command = environment + " " NIMBARO_EXE " " + args + " </dev/null >" + base +
                                "/out 2>" + base + "/err";
    const int raw = std::system(command.c_str());
    ProcessResult r;
    // A death by signal N becomes 128 + N, as shells report it: SIGKILL, 9, gives 137.
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = read_text(base + "/out");
    r.err = read_text(base + "/err");
    return r;
}

int wait_for_exit(pid_t pid, std::chrono::milliseconds limit) {
    // 0 and -1 would wait for, and kill, far more than one child.
    if (pid <= 0) return -1;
    const auto until = std::chrono::steady_clock::now() + limit;
    int raw = 0;
    for (;;) {
        // Polls without blocking so the limit can be kept. The child is checked before the clock,
        // so one that has already ended gives its status even with a limit of zero.
        const pid_t done = ::waitpid(pid, &raw, WNOHANG);
        if (done == pid) break;
        if (done < 0) return -1;
        // After the kill the child is still waited for, or it would remain as a zombie.
        if (std::chrono::steady_clock::now() >= until) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &raw, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
}

RunningNimbaro::RunningNimbaro(const std::string& args, const std::string& environment) {
    static std::atomic<int> serial = 0;
    folder_ = scratch_folder("running-" + std::to_string(++serial));
    // exec: the shell becomes nimbaro, so the pid is nimbaro's own.
    const std::string command = environment + " exec " NIMBARO_EXE " " + args + " </dev/null >" +
                                folder_ + "/out 2>" + folder_ + "/err";
    pid_ = ::fork();
    // If exec fails, the child must leave through _exit, which runs no static destructors or exit
    // handlers copied from the test process. 127 is the shell's own status for a command it can't
    // run.
    if (pid_ == 0) {
        ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
}

RunningNimbaro::~RunningNimbaro() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

bool RunningNimbaro::wait_for_output(const std::string& text, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        if (read_text(folder_ + "/out").find(text) != std::string::npos) return true;
        // Ended: what it wrote is all there will be (WNOWAIT leaves it for finish()).
        siginfo_t info{};
        // With WNOHANG the call also returns 0 while the child runs, leaving si_pid at zero, hence
        // the comparison. The file is read again because text may have arrived between the last
        // read and the end.
        if (::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid_)
            return read_text(folder_ + "/out").find(text) != std::string::npos;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string RunningNimbaro::error_so_far() const {
    return read_text(folder_ + "/err");
}

void RunningNimbaro::send(int signal) const {
    // kill with -1 would signal every process the user may reach.
    if (pid_ > 0) ::kill(pid_, signal);
}

ProcessResult RunningNimbaro::finish(std::chrono::milliseconds limit) {
    ProcessResult r;
    r.status = wait_for_exit(pid_, limit);
    // The child is reaped and its pid may be given to another process, so the destructor must not
    // kill it.
    pid_ = -1;
    r.out = read_text(folder_ + "/out");
    r.err = read_text(folder_ + "/err");
    return r;
}

}  // namespace app::testing_support
