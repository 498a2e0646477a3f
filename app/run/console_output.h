#pragma once
// The DOS console's bytes on the host's standard output, as the DOS prints them, except
// while the terminal display owns the terminal: then they wait and follow once it is
// restored.
//
// Where nobody can see the order of the console's text against the messages on standard
// error (standard output is not a terminal, and not the file standard error goes to), the
// text is gathered and written a block at a time, as a C library does for a pipe: a
// script printing line after line then costs no system call a line. Gathered text goes
// out when the block is full, once it has waited GATHER_LIMIT of real time, at the end of
// the run, and on the way out a second stop signal takes.

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

namespace app {

class ConsoleOutput {
  public:
    static constexpr size_t BLOCK_BYTES = 16 * 1024;
    static constexpr std::chrono::milliseconds GATHER_LIMIT{200};

    ConsoleOutput();
    ~ConsoleOutput();
    ConsoleOutput(const ConsoleOutput&) = delete;
    ConsoleOutput& operator=(const ConsoleOutput&) = delete;

    void write(std::string_view bytes);
    // At the machine's moments of time: text that has waited long enough goes out. The
    // clock is read at every CLOCK_EVERY-th of them only: a headless run passes tens of
    // thousands a second, a paced one about a hundred.
    void on_time() {
        if (length_.load(std::memory_order_relaxed) != 0 && ++moments_ % CLOCK_EVERY == 0)
            flush_if_waited();
    }
    void flush();

    // The last text shown did not end its line.
    bool mid_line() const { return mid_line_; }
    void hold() { held_ = true; }
    // The text kept while the terminal display owned the terminal: it ends its line,
    // so the shell's prompt that follows starts on a line of its own.
    void release();

  private:
    void flush_if_waited();
    static void flush_at_forced_exit();

    bool held_ = false;
    bool mid_line_ = false;
    std::string pending_;  // while held

    // The gathered block. The second signal's handler writes [written_, length_): both
    // move only after the bytes they cover are in place or out.
    std::unique_ptr<char[]> block_;
    std::atomic<size_t> length_{0};
    std::atomic<size_t> written_{0};
    std::chrono::steady_clock::time_point first_gathered_{};
    static constexpr unsigned CLOCK_EVERY = 16;
    unsigned moments_ = 0;
    int forced_exit_ = -1;
};

}  // namespace app
