#pragma once
// The terminal in raw mode for the terminal display: no echo, no line editing, reads
// that do not wait, the alternate screen and a hidden cursor. The terminal comes back
// as it was on every way out: the destructor, exit(), and the signals that end or stop
// the process (the signal is then raised again with its default action, so the exit
// status tells it). Ctrl-C stays a signal: the first one only asks the run to stop
// (interrupt_requested), so that the run can end in order and keep what it saved; a
// second one ends the process like the other ending signals.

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
    // True from the first Ctrl-C on.
    bool interrupt_requested() const;

    // Bytes typed since the last call.
    std::string read_available();
    void write(const std::string& bytes);

  private:
    bool ok_ = false;
    std::string why_;
};

}  // namespace app
