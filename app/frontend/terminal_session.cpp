/*
 * Puts the terminal into raw mode on the alternate screen and undoes this on every exit path. One
 * file-wide record, `active`, holds the saved settings and is shared by the session object, the
 * signal handlers and the exit hook, so two sessions must not overlap. The constructor saves the
 * settings before it installs handlers, and enters raw mode last. Whoever reaches restore_terminal
 * first does the work, and later callers find `raw` cleared.
 */
#include "app/frontend/terminal_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "app/run/stop_signals.h"

namespace app {

namespace {

// Signal handlers cannot be handed state, so the one active session keeps what they
// need here: the settings to put back and the bytes that undo our screen changes.
constexpr char ENTER_SCREEN[] = "\x1b[?1049h\x1b[?25l\x1b[2J";
constexpr char LEAVE_SCREEN[] = "\x1b[0m\x1b[?25h\x1b[?1049l";
// The signals that only ask a run to stop (Ctrl-C among them) are the session's
// (stop_signals.h): it gives the terminal back on its way out. These end the process.
constexpr int ENDING_SIGNALS[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE};

struct ActiveTerminal {
    bool raw = false;
    termios saved{};
    std::atomic<bool> redraw{false};
};
ActiveTerminal active;

void write_all(const char* bytes, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(STDOUT_FILENO, bytes, n);
        if (w <= 0) return;
        bytes += w;
        n -= size_t(w);
    }
}

// Async-signal-safe: only write and tcsetattr.
void restore_terminal() {
    // The flag makes this idempotent: the destructor, the exit hook and a handler may all come
    // here, but the leave sequence is sent once per enter_raw.
    if (!active.raw) return;
    active.raw = false;
    // The minus one drops the string's closing NUL, which would otherwise be sent to the terminal.
    write_all(LEAVE_SCREEN, sizeof LEAVE_SCREEN - 1);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &active.saved);
}

void enter_raw() {
    // Starts from the saved settings, not the current ones, so a second call after SIGCONT gives
    // the same mode. ISIG stays as it was, which keeps Ctrl-C and Ctrl-Z as signals.
    termios raw = active.saved;
    raw.c_lflag &= tcflag_t(~(ICANON | ECHO | IEXTEN));
    raw.c_iflag &= tcflag_t(~(IXON | ICRNL | INLCR | IGNCR));
    // With both at 0 a read returns 0 at once when nothing is typed; read_available ends its loop
    // on that.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &raw);
    write_all(ENTER_SCREEN, sizeof ENTER_SCREEN - 1);
    active.raw = true;
}

void on_ending_signal(int sig) {
    restore_terminal();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void on_stop_signal(int) {
    restore_terminal();
    // The default action must be back before the raise, or the signal would come here again and
    // the process would not stop. on_continue_signal installs this handler again.
    std::signal(SIGTSTP, SIG_DFL);
    std::raise(SIGTSTP);
}

void on_continue_signal(int) {
    std::signal(SIGTSTP, on_stop_signal);
    enter_raw();
    active.redraw = true;
}

void on_resize_signal(int) {
    active.redraw = true;
}

void restore_at_exit() {
    restore_terminal();
}

}  // namespace

TerminalSession::TerminalSession() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        why_ = "the terminal display needs standard input and output to be a terminal";
        return;
    }
    if (tcgetattr(STDIN_FILENO, &active.saved) != 0) {
        why_ = std::string("cannot read the terminal settings: ") + std::strerror(errno);
        return;
    }
    static bool exit_hook = false;
    // An atexit hook cannot be taken back, so a later session reuses the first one's.
    if (!exit_hook) {
        std::atexit(restore_at_exit);
        exit_hook = true;
    }
    for (int sig : ENDING_SIGNALS) std::signal(sig, on_ending_signal);
    std::signal(SIGTSTP, on_stop_signal);
    std::signal(SIGCONT, on_continue_signal);
    std::signal(SIGWINCH, on_resize_signal);
    enter_raw();
    forced_exit_ = at_forced_exit(restore_terminal);
    ok_ = true;
}

TerminalSession::~TerminalSession() {
    if (!ok_) return;
    forget_at_forced_exit(forced_exit_);
    restore_terminal();
    for (int sig : ENDING_SIGNALS) std::signal(sig, SIG_DFL);
    std::signal(SIGTSTP, SIG_DFL);
    std::signal(SIGCONT, SIG_DFL);
    std::signal(SIGWINCH, SIG_DFL);
}

int TerminalSession::columns() const {
    winsize ws{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_col : 0;
}

int TerminalSession::rows() const {
    winsize ws{};
    return ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 ? ws.ws_row : 0;
}

bool TerminalSession::take_redraw_request() {
    return active.redraw.exchange(false);
}

std::string TerminalSession::read_available() {
    std::string bytes;
    char buffer[256];
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) break;
        bytes.append(buffer, size_t(n));
    }
    return bytes;
}

void TerminalSession::write(const std::string& bytes) {
    write_all(bytes.data(), bytes.size());
}

}  // namespace app
