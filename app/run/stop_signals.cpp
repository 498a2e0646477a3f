#include "app/run/stop_signals.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "app/cli/fault.h"
#include "platform/host/host_file.h"

namespace app {

namespace {

constexpr std::array<int, 4> STOP_SIGNALS{SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int STATUS_BY_SIGNAL_BASE = 128;
constexpr size_t FORCED_EXIT_SLOTS = 8;
constexpr size_t PATH_BYTES = 4096;

// What the handlers see. Filled before the handlers can run and changed only by the
// main code between signals; each slot's `used` flag is written last.
struct ForcedExitSlot {
    volatile sig_atomic_t used = 0;
    void (*action)() = nullptr;
    char path[PATH_BYTES] = {};
};
std::array<ForcedExitSlot, FORCED_EXIT_SLOTS> forced_exit;
volatile sig_atomic_t stop_signal = 0;
std::array<struct sigaction, STOP_SIGNALS.size()> previous{};
int installed = 0;

void say(const char* text) {
    const ssize_t ignored = ::write(STDERR_FILENO, text, std::strlen(text));
    (void)ignored;
}

// Removes a file, or a folder with the files in it (the drive folder has no deeper
// ones). opendir is not on the async-signal-safe list, so the folder is read with
// the system call behind it.
void remove_path(const char* path) {
    if (::unlink(path) == 0 || errno != EISDIR) return;
    const int dir = ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        alignas(8) char buffer[4096];
        for (;;) {
#ifdef __EMSCRIPTEN__
            const long n = 0;  // no signal reaches the web player, so this never runs there
#else
            const long n = ::syscall(SYS_getdents64, dir, buffer, sizeof buffer);
#endif
            if (n <= 0) break;
            for (long at = 0; at < n;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + at);
                if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                    ::unlinkat(dir, entry->d_name, 0);
                at += entry->d_reclen;
            }
        }
        ::close(dir);
    }
    ::rmdir(path);
}

void on_stop_signal(int signal) {
    if (stop_signal == 0) {
        stop_signal = signal;
        return;
    }
    run_forced_exit_actions();
    say("nimbaro: stopped at once by a second signal; the store holds its last periodic "
        "write\n");
    ::_exit(stop_status(signal));
}

int take_slot() {
    for (size_t i = 0; i < forced_exit.size(); ++i)
        if (!forced_exit[i].used) return int(i);
    return -1;
}

}  // namespace

void run_forced_exit_actions() {
    for (const ForcedExitSlot& slot : forced_exit) {
        if (!slot.used) continue;
        if (slot.action) slot.action();
        if (slot.path[0]) remove_path(slot.path);
    }
    platform::host_remove_unfinished_temporaries();
}

StopSignals::StopSignals() {
    if (installed++ > 0) return;
    stop_signal = 0;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    for (int signal : STOP_SIGNALS) sigaddset(&action.sa_mask, signal);
    // Reads and writes of the front end go on; the stop waits for the next moment of
    // virtual time.
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < STOP_SIGNALS.size(); ++i)
        ::sigaction(STOP_SIGNALS[i], &action, &previous[i]);
}

StopSignals::~StopSignals() {
    if (--installed > 0) return;
    for (size_t i = 0; i < STOP_SIGNALS.size(); ++i)
        ::sigaction(STOP_SIGNALS[i], &previous[i], nullptr);
}

int StopSignals::requested() {
    return stop_signal;
}

int stop_status(int signal) {
    return signal == SIGTERM ? STATUS_BY_SIGNAL_BASE + SIGTERM : EXIT_INTERRUPTED;
}

std::string signal_words(int signal) {
    switch (signal) {
        case SIGINT:
            return "the user (SIGINT, Ctrl-C)";
        case SIGTERM:
            return "SIGTERM";
        case SIGHUP:
            return "SIGHUP (the terminal went away)";
        case SIGQUIT:
            return "SIGQUIT";
        default:
            return "signal " + std::to_string(signal);
    }
}

int at_forced_exit(void (*action)()) {
    const int i = take_slot();
    if (i < 0) return -1;
    forced_exit[size_t(i)].action = action;
    forced_exit[size_t(i)].path[0] = '\0';
    forced_exit[size_t(i)].used = 1;
    return i;
}

int remove_at_forced_exit(const std::string& path) {
    const int i = take_slot();
    if (i < 0 || path.size() >= PATH_BYTES) return -1;
    forced_exit[size_t(i)].action = nullptr;
    std::memcpy(forced_exit[size_t(i)].path, path.c_str(), path.size() + 1);
    forced_exit[size_t(i)].used = 1;
    return i;
}

void forget_at_forced_exit(int handle) {
    if (handle >= 0 && size_t(handle) < forced_exit.size()) forced_exit[size_t(handle)].used = 0;
}

}  // namespace app
