#pragma once
// How nimbaro reports what went wrong: a message that names the file (or the argument)
// and the fault, and the exit status that goes with it. Parsers and file helpers return
// an Expected so their callers, and the tests, see the message without unwinding.

#include <string>
#include <utility>
#include <variant>

namespace app {

// Exit statuses of nimbaro itself; a program's own status passes through unchanged.
constexpr int EXIT_FAILURE_STATUS = 1;  // file missing, image refused, compile error...
constexpr int EXIT_USAGE = 2;           // the command line is wrong
constexpr int EXIT_SCRIPT_ERROR = 3;    // nimbaro run: the script ended by a run-time error
constexpr int EXIT_TIMEOUT = 124;       // --timeout stopped the run
constexpr int EXIT_INTERRUPTED = 130;   // the user closed the window or pressed Ctrl-C

struct Fault {
    int status = EXIT_FAILURE_STATUS;
    std::string message;
};

inline Fault usage_fault(std::string message) {
    return Fault{EXIT_USAGE, std::move(message)};
}
inline Fault file_fault(const std::string& file, const std::string& what) {
    return Fault{EXIT_FAILURE_STATUS, file + ": " + what};
}

template <class T>
class Expected {
  public:
    Expected(T value) : state_(std::move(value)) {}
    Expected(Fault fault) : state_(std::move(fault)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }
    T& value() { return std::get<0>(state_); }
    const T& value() const { return std::get<0>(state_); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    const Fault& fault() const { return std::get<1>(state_); }

  private:
    std::variant<T, Fault> state_;
};

// For operations that give nothing back but may fail.
struct Done {};
using Outcome = Expected<Done>;
inline Outcome done() {
    return Done{};
}

}  // namespace app
