#pragma once
// What nimbaro tells a script's author beyond what the device shows: the error that
// ended the script, as "FILE:LINE: message" with the source line and the Lua functions
// that were active, and (with --warn) each distinct bad argument a script function
// absorbed, once, with its file and line. Everything goes to standard error (or the
// stream given); the device's own console text is untouched.

#include <cstdio>
#include <functional>
#include <set>
#include <string>

#include "app/run/run_stats.h"
#include "app/run/script_profile.h"
#include "interpreter/diagnostics/script_observer.h"

namespace app {

class ScriptReport : public interpreter::ScriptObserver {
  public:
    explicit ScriptReport(bool warn, std::FILE* out = stderr) : warn_(warn), out_(out) {}

    void script_failed(const interpreter::ScriptFailure& failure) override;
    bool wants_argument_warnings() const override { return warn_; }
    void argument_absorbed(const interpreter::AbsorbedArgument& argument) override;
    // --profile: where the script's device time goes is summed into `profile'.
    void profile_into(ScriptProfile* profile) { profile_ = profile; }
    // --stats: the memory figures and the pictures shown go into `stats'.
    void stats_into(RunStats* stats) { stats_ = stats; }
    RunStats* stats() const { return stats_; }
    bool wants_stats() const override { return stats_ != nullptr; }
    void memory_in_use(size_t bytes, unsigned limit_kb) override {
        stats_->memory_in_use(bytes, limit_kb);
    }
    void picture_shown() override { ++stats_->pictures; }
    bool wants_profile() const override { return profile_ != nullptr; }
    // --debug: the debugger each script run is handed.
    void debug_with(interpreter::debug::Debugger* debugger) { debugger_ = debugger; }
    interpreter::debug::Debugger* debugger() override { return debugger_; }
    void time_taken(const interpreter::ScriptFrame& where, uint64_t instruction_ns,
                    uint64_t wait_ns) override {
        profile_->add(where, instruction_ns, wait_ns);
    }

    // Some script ended by a run-time error (not a load error of a chunk that never ran).
    bool script_ended_by_error() const { return ended_by_error_; }
    void forget_failure() { ended_by_error_ = false; }

    // While the terminal display owns the terminal, reports wait and follow once it is
    // given back.
    void hold() { held_ = true; }
    void release();
    // Tells whether the device's console, on the same screen, stopped mid-line: a report
    // then starts on a line of its own.
    void set_mid_line_check(std::function<bool()> check) { mid_line_ = std::move(check); }
    // Any other line for the script's author (a compile error under --watch), held as
    // the reports are.
    void note(const std::string& line) { write(line + "\n"); }

  private:
    void write(const std::string& text);

    bool warn_;
    std::FILE* out_;
    bool held_ = false;
    std::string pending_;
    std::function<bool()> mid_line_;
    bool ended_by_error_ = false;
    std::set<std::string> warned_;
    ScriptProfile* profile_ = nullptr;
    RunStats* stats_ = nullptr;
    interpreter::debug::Debugger* debugger_ = nullptr;
};

// The report of one failure, as script_failed prints it; `read_source' gives the text of
// a source file by the name the chunk recorded (empty when it is not at hand).
std::string format_failure(const interpreter::ScriptFailure& failure,
                           std::string (*read_source)(const std::string& path));

// A source file's text, when the path names a file that can be read from here; empty
// when it does not (a FIFO, a device, a folder, too large).
std::string read_named_source(const std::string& path);

// "games/race.lua" for the chunk source "@games/race.lua", "MAIN" for "=MAIN".
std::string source_display_name(const std::string& source);

}  // namespace app
