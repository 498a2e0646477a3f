#pragma once
// The signals that end a run (SIGINT, from Ctrl-C too, SIGTERM, SIGHUP, SIGQUIT) end it
// the way a window close does: the handler only notes the signal, and the session sees
// it at the machine's next moment of time, stops the program there and goes its usual
// way out (the store written back, the terminal restored, screenshot and dump written).
// A second signal while the first still waits means the run no longer reaches such a
// moment: the handler then does what can be done inside it, the terminal restored and
// the run's temporary files removed, and ends the process at once. The store then holds
// what the periodic write-back last put there.

#include <string>

namespace app {

// Thrown at the machine's next moment of time after a stop signal; not a std::exception,
// so no program frame catches it on its way out.
struct SignalStop {
    int signal;
};

// Handlers installed for the life of the object; the old ones come back after it.
class StopSignals {
  public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // The signal that asked for the stop; 0 while none came.
    static int requested();
    // Throws SignalStop once a stop signal came.
    static void check() {
        if (const int signal = requested()) throw SignalStop{signal};
    }
};

// 143 for SIGTERM, as a shell reports it; 130 for the others, as for Ctrl-C and a
// window close.
int stop_status(int signal);
// What stopped the run: "SIGTERM", "the user (SIGINT, Ctrl-C)"...
std::string signal_words(int signal);

// What the second signal's handler does before the process ends: functions that are
// async-signal-safe, and files and folders (emptied first) to remove, in the order given.
// Each returns a handle for forget_at_forced_exit; a few of each fit.
int at_forced_exit(void (*action)());
int remove_at_forced_exit(const std::string& path);
void forget_at_forced_exit(int handle);
// Does all of that now, for any other way out that cannot unwind (async-signal-safe).
void run_forced_exit_actions();

}  // namespace app
