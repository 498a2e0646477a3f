#pragma once
// nimbaro in a real terminal for end-to-end tests: a tmux session of its own, keys typed
// with send-keys, the screen read back with capture-pane.

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "nimbaro_process.h"

namespace app::testing_support {

class TmuxPane {
  public:
    TmuxPane(const std::string& name, int columns, int rows, const std::string& command)
        : socket_("nimbaro-test-" + std::to_string(getpid()) + "-" + name) {
        shell("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
              " '" + command + "'");
    }
    ~TmuxPane() { shell("kill-server"); }
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    void keys(const std::string& keys) { shell("send-keys " + keys); }
    std::string screen() {
        const std::string file = scratch_folder("tmux-pane-" + socket_) + "/pane";
        shell("capture-pane -p > " + file);
        return read_text(file);
    }
    bool wait_for(const std::string& text, std::chrono::seconds limit = std::chrono::seconds(20)) {
        const auto until = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < until) {
            if (screen().find(text) != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }
    static bool present() { return std::system("tmux -V >/dev/null 2>&1") == 0; }

  private:
    int shell(const std::string& args) {
        return std::system(("tmux -L " + socket_ + " " + args + " 2>/dev/null").c_str());
    }
    std::string socket_;
};

// The pane's command: nimbaro with `args' in `dir', then "DONE" once it has ended.
inline std::string pane_command(const std::string& dir, const std::string& args) {
    return "cd " + dir + " && COLORTERM=truecolor LANG=C.UTF-8 XDG_DATA_HOME=" + dir + " " +
           NIMBARO_EXE " " + args + "; echo EXIT=$? > " + dir + "/exit; echo DONE; sleep 60";
}

}  // namespace app::testing_support
