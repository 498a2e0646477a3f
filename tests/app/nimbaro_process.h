#pragma once
// Runs the nimbaro executable the way a user does, for end-to-end tests: arguments
// through the shell, standard output and error kept apart, the exit status.

#include <sys/types.h>

#include <chrono>
#include <string>

namespace app::testing_support {

struct ProcessResult {
    int status = -1;
    std::string out;
    std::string err;
};

// args is pasted into a shell command line after the executable's path; quote as needed.
ProcessResult run_nimbaro(const std::string& args, const std::string& environment = "");

// nimbaro started in the background, for tests that act on it while it runs (signals,
// a second session). Standard input is /dev/null, output and error go to files. A
// process still running at destruction is killed.
class RunningNimbaro {
  public:
    explicit RunningNimbaro(const std::string& args, const std::string& environment = "");
    ~RunningNimbaro();
    RunningNimbaro(const RunningNimbaro&) = delete;
    RunningNimbaro& operator=(const RunningNimbaro&) = delete;

    pid_t pid() const { return pid_; }
    // Waits until standard output holds `text`; false when the time ran out first or
    // the process ended without it.
    bool wait_for_output(const std::string& text,
                         std::chrono::milliseconds limit = std::chrono::seconds(20));
    std::string error_so_far() const;
    void send(int signal) const;
    // Waits for the end (killing the process after `limit`); the status as run_nimbaro
    // gives it, 128 + N for a death by signal N.
    ProcessResult finish(std::chrono::milliseconds limit = std::chrono::seconds(20));

  private:
    pid_t pid_ = -1;
    std::string folder_;
};

// Waits for the child `pid` for at most `limit`, killing it then; -1 for a timeout,
// else the status as run_nimbaro gives it.
int wait_for_exit(pid_t pid, std::chrono::milliseconds limit);

// The command prefix that runs what follows under a virtual X server of the given screen
// ("1024x768x24"). Its authority file lives in `folder`: left to xvfb-run, the file's
// temporary folder is removed while the server's reset signal may still reach the shell,
// and xvfb-run then fails a run that went well.
std::string under_virtual_x_server(const std::string& folder, const std::string& screen,
                                   const std::string& server_number = "");

// A fresh, empty folder for one test's files.
std::string scratch_folder(const std::string& test_name);

std::string read_text(const std::string& path);
void write_text(const std::string& path, const std::string& text);

}  // namespace app::testing_support
