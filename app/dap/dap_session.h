#pragma once
// A debugging session with an editor: the requests before the launch, the runs of the
// script (the first, and the re-runs that step backwards), the stops in between, where
// the editor's requests are answered from the paused state, and the end.
//
// Stepping backwards runs the script again from its start, breakpoints off, to the
// instruction count where the line before the current one began. Going back to the
// previous breakpoint takes two runs: one that notes the count of each breakpoint hit
// before the current count, and one to the last of those.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/dap/dap_dispatch.h"
#include "app/dap/dap_input.h"
#include "app/dap/dap_launch.h"
#include "app/dap/dap_variables.h"
#include "app/run/device_programs.h"
#include "interpreter/debug/debugger.h"
#include "interpreter/diagnostics/script_observer.h"
#include "platform/host/host_lock.h"

namespace app::dap {

class DapSession : private interpreter::debug::DebugClient, private interpreter::ScriptObserver {
  public:
    DapSession(MessageOut& out, ByteSource input);
    ~DapSession();
    DapSession(const DapSession&) = delete;
    DapSession& operator=(const DapSession&) = delete;
    // Until the editor disconnects or its input ends; nimbaro's exit status.
    int serve();

  private:
    // How the run under way is going: as the editor drives it, or a re-run that notes
    // the breakpoints it meets, or one that runs to a count and stops there.
    enum class PassKind { Normal, CountBreakpoints, Land };
    struct Rerun {};       // thrown out of a run to start the next
    struct Disconnect {};  // the editor left

    void add_handlers();
    void on_initialize(const Request& r);
    void on_launch(const Request& r);
    void on_set_breakpoints(const Request& r);
    void on_configuration_done(const Request& r);
    void on_threads(const Request& r);
    void on_stack_trace(const Request& r);
    void on_scopes(const Request& r);
    void on_variables(const Request& r);
    void on_evaluate(const Request& r);
    void on_resume(const Request& r, interpreter::debug::Resume how);
    void on_pause(const Request& r);
    void on_step_back(const Request& r);
    void on_reverse_continue(const Request& r);
    void on_disconnect(const Request& r);
    void on_set_exception_breakpoints(const Request& r);
    void on_read_memory(const Request& r);
    void send_console(std::string_view bytes);
    std::string breakpoint_file(const std::string& path) const;
    void set_running(bool running, bool stopped = false);
    bool leaving() const;

    void run_script();
    void prepare_pass();
    void debug_normally();
    // The paused view, or an error response for a request that needs one.
    const interpreter::debug::PausedView* paused_for(const Request& r);
    void serve_while_stopped(const interpreter::debug::StopEvent& event);
    void report_stop(const interpreter::debug::StopEvent& event, const std::string& reason);

    interpreter::debug::Resume stopped(const interpreter::debug::StopEvent& event,
                                       const interpreter::debug::PausedView& view) override;
    void script_failed(const interpreter::ScriptFailure&) override { script_failed_ = true; }
    interpreter::debug::Debugger* debugger() override;

    // What the input's thread tells the device's: shared, as that thread may outlive
    // the session.
    struct Signals {
        std::mutex lock;
        interpreter::debug::Debugger* debugger = nullptr;  // while the device runs
        bool leaving = false;                              // disconnect, or the input ended
        // A pause asked for before the device runs (the editor may ask as soon as the
        // configuration is answered) or between two passes waits for the next one;
        // one asked for while the script is stopped has nothing to do.
        bool pause_pending = false;
        bool stopped = false;
        void pause_running();
    };
    class LeaveCheck;

    MessageOut& out_;
    Dispatcher dispatch_;
    interpreter::debug::Debugger debugger_;
    std::shared_ptr<Signals> signals_;
    std::unique_ptr<InputQueue> input_;
    bool start_wanted_ = false;
    bool started_ = false;
    int line_base_ = 1;           // 0 when the editor counts lines from 0
    bool break_on_error_ = true;  // the editor's "Script errors" filter
    bool script_failed_ = false;  // this run's script ended by an error
    // Console bytes sent so far: a re-run prints only what goes beyond them.
    size_t console_sent_ = 0;
    size_t console_made_ = 0;

    std::optional<LaunchPlan> plan_;
    std::shared_ptr<DeviceDrive> drive_;
    std::unique_ptr<platform::HostLock> store_lock_;
    bool configured_ = false;
    bool disconnected_ = false;

    // The stop being served.
    const interpreter::debug::StopEvent* event_ = nullptr;
    const interpreter::debug::PausedView* view_ = nullptr;
    std::optional<interpreter::debug::Resume> resume_;
    VariableHandles handles_;

    PassKind pass_ = PassKind::Normal;
    uint64_t target_count_ = 0;  // CountBreakpoints: where to stop noting; Land: where to stop
    std::vector<uint64_t> breakpoint_counts_;
    const char* landing_reason_ = "step";  // what the landing stop is reported as
};

}  // namespace app::dap
