/*
 * Runs a command in a detached tmux session and lets a test type into it and read its screen.
 * Every call goes through the shell to a tmux server with its own socket name, made from the
 * process id and the session name. The waiting methods poll screen() until a text shows or the
 * picture settles.
 */
#include "tmux_session.h"

#include <stdio.h>
#include <unistd.h>

#include <cstdlib>

namespace app::testing_support {

bool tmux_present() {
    return std::system("tmux -V >/dev/null 2>&1") == 0;
}

TmuxSession::TmuxSession(const std::string& name, int columns, int rows, const std::string& command)
    : socket_("nimbaro-test-" + std::to_string(getpid()) + "-" + name) {
    // The command is wrapped in single quotes for the shell, so it cannot hold a single quote
    // itself.
    started_ = tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
                    " '" + command + "' >/dev/null") == 0;
}

TmuxSession::~TmuxSession() {
    // Ends only the server on this socket; the user's own tmux sessions run on another.
    tmux("kill-server >/dev/null");
}

int TmuxSession::tmux(const std::string& args) const {
    return std::system(("tmux -L " + socket_ + " " + args + " 2>/dev/null").c_str());
}

void TmuxSession::keys(const std::string& keys) {
    // The keys reach the shell unquoted: spaces separate key names, and text with spaces or shell
    // characters needs the caller's quotes.
    tmux("send-keys " + keys + " >/dev/null");
}

std::string TmuxSession::screen(bool with_colours) {
    const std::string command =
        "tmux -L " + socket_ + " capture-pane -p " + (with_colours ? "-e " : "") + "2>/dev/null";
    // Stays empty when the pipe cannot be opened or tmux prints nothing.
    std::string text;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
        ::pclose(pipe);
    }
    return text;
}

bool TmuxSession::wait_for(const std::string& text, std::chrono::seconds limit) {
    return wait_until([&] { return screen().find(text) != std::string::npos; }, limit);
}

// Needs a screen that differs from before and has then held for still. With still at 300 ms, a
// change seen at 200 ms gives true at the first poll from 500 ms on, if nothing else moves.
// Colours are compared too, so before must come from screen(true).
bool TmuxSession::wait_for_change(const std::string& before, std::chrono::milliseconds still,
                                  std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    std::string last = screen(true);
    auto same_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < until) {
        std::this_thread::sleep_for(POLL);
        const std::string now = screen(true);
        const auto at = std::chrono::steady_clock::now();
        if (now != last) {
            last = now;
            same_since = at;
        } else if (last != before && at - same_since >= still) {
            return true;
        }
    }
    return false;
}

bool TmuxSession::wait_for_still(std::chrono::milliseconds still, std::chrono::seconds limit) {
    // An empty before matches only an empty capture, so any screen with content counts as changed
    // and just has to hold still.
    return wait_for_change("", still, limit);
}

}  // namespace app::testing_support
