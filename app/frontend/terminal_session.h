#pragma once
// The terminal in raw mode for the terminal display: no echo, no line editing, reads
// that do not wait, the alternate screen and a hidden cursor. The terminal comes back
// as it was on every way out: the destructor, exit(), a forced exit by a second stop
// signal, and the signals that end or stop the process (the signal is then raised again
// with its default action, so the exit status tells it). Ctrl-C stays a signal, which
// the session turns into a stop (stop_signals.h).

#include <termios.h>
#include <string>

namespace app {

class TerminalSession {
  public:
    // Fails (ok() false, with why()) when standard input or output is not a terminal.
    TerminalSession();
    ~TerminalSession();
    TerminalSession(const TerminalSession&) = delete;
    TerminalSession& operator=(const TerminalSession&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }

    // The terminal's size in characters, now.
    int columns() const;
    int rows() const;
    // True once after the terminal was resized or came back from a stop (Ctrl-Z): the
    // picture must be drawn whole again.
    bool take_redraw_request();

    // Bytes typed since the last call.
    std::string read_available();
    void write(const std::string& bytes);

  private:
    bool ok_ = false;
    std::string why_;
    int forced_exit_ = -1;
};

}  // namespace app
