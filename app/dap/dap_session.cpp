/*
 * Answers the editor's requests and runs the script on the same call stack. The loop in serve
 * starts run_script once both launch and configuration are in; at a stop the debugger calls
 * stopped, which serves requests in a nested loop until one resumes the script. Going backwards
 * throws Rerun out of that loop, and run_script starts another pass that heads for an instruction
 * count. Leaving throws Disconnect along the same path. The input queue's callback sees commands
 * before the loops do and shares just the Signals object with the session, under its lock.
 */
#include "app/dap/dap_session.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/dap/base64.h"
#include "app/dap/code_lines.h"
#include "app/dap/dap_pass.h"
#include "app/run/stop_signals.h"
#include "app/store/store_session.h"

namespace app::dap {

using interpreter::debug::Breakpoint;
using interpreter::debug::PausedView;
using interpreter::debug::Resume;
using interpreter::debug::StopEvent;
using interpreter::debug::StopReason;

namespace {

constexpr int64_t THREAD_ID = 1;  // the device runs one script at a time

// Works on the text of the path alone: in /w, "./a/../b.lua" becomes "/w/b.lua". The file need not
// exist, links are not resolved, and a path that cannot be made absolute is returned as given.
std::string normal_path(const std::string& path) {
    std::error_code error;
    const auto absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.lexically_normal().string();
}

// The stop's reason as editors name it.
const char* dap_reason(StopReason reason) {
    switch (reason) {
        case StopReason::Entry:
            return "entry";
        case StopReason::Breakpoint:
            return "breakpoint";
        case StopReason::Pause:
            return "pause";
        case StopReason::Error:
            return "exception";
        case StopReason::Step:
        case StopReason::Instruction:
            break;
    }
    return "step";
}

std::string base_name(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

}  // namespace

// With a run in progress the debugger is asked directly. Between passes or before the first, the
// wish is kept for set_running to deliver. During a stop it is dropped, as otherwise the script
// would halt again right after the next resume.
void DapSession::Signals::pause_running() {
    const std::lock_guard<std::mutex> hold(lock);
    if (debugger)
        debugger->request_pause();
    else if (!stopped)
        pause_pending = true;
}

// The editor's leaving ends a run even while the script waits in a halt, where no
// instruction runs that the debugger could stop at.
class DapSession::LeaveCheck : public platform::FrontEnd {
  public:
    explicit LeaveCheck(Signals& signals) : signals_(signals) {}
    void on_time(platform::Machine&) override {
        const std::lock_guard<std::mutex> hold(signals_.lock);
        // The exception unwinds through the machine and run_pass, which saves a named store on the
        // way, and ends in run_script.
        if (signals_.leaving || StopSignals::requested()) throw Disconnect{};
    }

  private:
    Signals& signals_;
};

DapSession::DapSession(MessageOut& out, ByteSource input)
    : out_(out),
      dispatch_(out),
      debugger_(static_cast<DebugClient&>(*this)),
      signals_(std::make_shared<Signals>()) {
    add_handlers();
    // The callback captures its own reference to Signals and not the session, so the shared state
    // stays alive for as long as the callback does. The destructor clears the debugger pointer
    // under the same lock, after which a late command finds no debugger to call.
    input_ = std::make_unique<InputQueue>(
        std::move(input), [signals = signals_](const std::string& command, bool ended) {
            if (ended || command == "disconnect") {
                {
                    // The inner block releases the lock before pause_running takes it again; the
                    // mutex is not recursive, so holding it across the call would deadlock. The
                    // flag is set first so that the stop this pause causes already finds the
                    // session leaving.
                    const std::lock_guard<std::mutex> hold(signals->lock);
                    signals->leaving = true;
                }
                signals->pause_running();
            } else if (command == "pause") {
                signals->pause_running();
            }
        });
}

DapSession::~DapSession() {
    const std::lock_guard<std::mutex> hold(signals_->lock);
    signals_->debugger = nullptr;
}

bool DapSession::leaving() const {
    const std::lock_guard<std::mutex> hold(signals_->lock);
    return signals_->leaving || StopSignals::requested();
}

// Publishes the debugger to the input's callback while a pass runs and withdraws it otherwise. A
// pause that arrived when there was no debugger to ask is delivered here, once.
void DapSession::set_running(bool running, bool stopped) {
    const std::lock_guard<std::mutex> hold(signals_->lock);
    signals_->debugger = running ? &debugger_ : nullptr;
    signals_->stopped = stopped;
    if (running && signals_->pause_pending) {
        signals_->pause_pending = false;
        debugger_.request_pause();
    }
}

void DapSession::add_handlers() {
    const auto on = [this](const char* command, void (DapSession::*handler)(const Request&)) {
        dispatch_.on(command, [this, handler](const Request& r) { (this->*handler)(r); });
    };
    on("initialize", &DapSession::on_initialize);
    on("launch", &DapSession::on_launch);
    on("setBreakpoints", &DapSession::on_set_breakpoints);
    on("setExceptionBreakpoints", &DapSession::on_set_exception_breakpoints);
    on("configurationDone", &DapSession::on_configuration_done);
    on("threads", &DapSession::on_threads);
    on("stackTrace", &DapSession::on_stack_trace);
    on("scopes", &DapSession::on_scopes);
    on("variables", &DapSession::on_variables);
    on("evaluate", &DapSession::on_evaluate);
    on("pause", &DapSession::on_pause);
    on("stepBack", &DapSession::on_step_back);
    on("reverseContinue", &DapSession::on_reverse_continue);
    on("disconnect", &DapSession::on_disconnect);
    on("readMemory", &DapSession::on_read_memory);
    // The forward commands share one handler and differ just in the Resume value bound to each.
    const auto resume = [this](const char* command, Resume how) {
        dispatch_.on(command, [this, how](const Request& r) { on_resume(r, how); });
    };
    resume("continue", Resume::Continue);
    resume("next", Resume::StepOver);
    resume("stepIn", Resume::StepIn);
    resume("stepOut", Resume::StepOut);
}

int DapSession::serve() {
    while (!disconnected_) {
        const Frame frame = input_->pop();
        if (frame.kind == Frame::Kind::End) break;
        dispatch_.handle(frame);
        // The flag is raised by launch or configurationDone, whichever comes second, and the run
        // begins after that handler has returned. run_script blocks until the script ends or is
        // left; then this loop goes on reading, so a disconnect still gets its answer.
        if (start_wanted_) {
            start_wanted_ = false;
            run_script();
        }
    }
    return 0;
}

// --- before the run ---

void DapSession::on_initialize(const Request& r) {
    line_base_ = Arguments(r).flag("linesStartAt1", true) ? 1 : 0;
    out_.respond(r, {{"supportsConfigurationDoneRequest", true},
                     {"supportsConditionalBreakpoints", true},
                     {"supportsEvaluateForHovers", true},
                     {"supportsStepBack", true},
                     {"supportsReadMemoryRequest", true},
                     {"exceptionBreakpointFilters",
                      Json::array({{{"filter", "error"},
                                    {"label", "Script errors"},
                                    {"description", "Stop at the line whose error ends the script"},
                                    {"default", true}}})}});
}

void DapSession::on_launch(const Request& r) {
    if (plan_) return out_.fail(r, "launch: the script is launched already");
    auto plan = plan_launch(r);
    if (!plan) return out_.fail(r, plan.fault().message);
    if (!plan->store.empty()) {
        // The store is written back when the script ends: a place it cannot go is found
        // out now, and no other session changes it meanwhile.
        if (::access(plan->store.c_str(), F_OK) != 0)
            return out_.fail(r, plan->store + ": cannot be read: " + std::strerror(errno));
        // The lock is moved into the session below, so it outlasts this handler and covers the
        // later passes, re-runs included.
        auto locked = lock_store_for_change(plan->store);
        if (!locked) return out_.fail(r, locked.fault().message);
        store_lock_ = std::move(*locked);
    }
    auto drive = DeviceDrive::make();
    if (!drive) return out_.fail(r, drive.fault().message);
    drive_ = std::move(*drive);
    // The plan is what marks the script as launched for the other handlers. It is set after the
    // steps that can fail, so a refused launch does not make the next one a duplicate.
    plan_ = std::move(*plan);
    out_.respond(r);
    // Configuration (breakpoints) comes after the launch, which knows the script's lines.
    out_.event("initialized");
    if (configured_) start_wanted_ = true;
}

std::string DapSession::breakpoint_file(const std::string& path) const {
    // The chunk is named as the launch named the program; the editor may name the same
    // file another way (absolute, with "./").
    if (plan_ && normal_path(path) == normal_path(plan_->program)) return plan_->program;
    return path;
}

// Replies with one entry per requested breakpoint, in the order asked, and hands the debugger the
// file's accepted ones in a single call at the end. A malformed entry throws before that call, so
// the debugger's list is not half changed.
void DapSession::on_set_breakpoints(const Request& r) {
    if (!plan_) return out_.fail(r, "setBreakpoints: launch first");
    const Arguments args(r);
    const Json& source = args.part("source", Json::value_t::object);
    if (source.is_null()) throw BadArgument("setBreakpoints: argument \"source\" must be given");
    // Wrapping the nested object as a request of its own lets Arguments check its fields too, with
    // complaints that still name the command.
    const Request source_request{r.seq, r.command, source};
    const Arguments source_args(source_request);
    std::string path = source_args.text("path", "");
    if (path.empty()) path = source_args.required_text("name");
    const Json& wanted = args.part("breakpoints", Json::value_t::array);
    std::vector<Breakpoint> breakpoints;
    Json answered = Json::array();
    const std::string file = breakpoint_file(path);
    for (const Json& b : wanted.is_null() ? Json::array() : wanted) {
        if (!b.is_object()) throw BadArgument("setBreakpoints: each breakpoint must be an object");
        const Request one{r.seq, r.command, b};
        const Arguments a(one);
        const int64_t line = a.required_integer("line");
        const std::string condition = a.text("condition", "");
        const int64_t asked = line - line_base_ + 1;
        Json reply = {{"verified", false}, {"line", line}};
        std::optional<int> stops_at;
        if (asked >= 1 && asked <= INT32_MAX) {
            stops_at = int(asked);
            // The line is adjusted just for the launched Lua source, whose code lines are known.
            // For another file or a compiled chunk the asked line is taken as it stands.
            if (file == plan_->program && !plan_->code_lines.empty())
                stops_at = breakpoint_line(plan_->code_lines, int(asked));
        }
        if (stops_at) {
            breakpoints.push_back({file, *stops_at, condition});
            reply = {{"verified", true}, {"line", int64_t(*stops_at) - 1 + line_base_}};
            // It still stops there, saying why, as a condition that fails does; the
            // editor hears of the fault now.
            const std::string bad = interpreter::debug::Debugger::condition_error(condition);
            if (!bad.empty()) reply["message"] = "condition '" + condition + "': " + bad;
        } else {
            reply["message"] = "no code on this line or after it";
        }
        answered.push_back(std::move(reply));
    }
    debugger_.set_file_breakpoints(file, std::move(breakpoints));
    out_.respond(r, {{"breakpoints", std::move(answered)}});
}

void DapSession::on_set_exception_breakpoints(const Request& r) {
    const Json& filters = Arguments(r).part("filters", Json::value_t::array);
    bool on_error = false;
    for (const Json& f : filters.is_null() ? Json::array() : filters) {
        if (!f.is_string())
            throw BadArgument("setExceptionBreakpoints: each filter must be a string");
        on_error = on_error || f == "error";
    }
    // Remembered even before a launch, because prepare_pass applies it again at the start of each
    // pass. A launch without debugging overrides it in both places.
    break_on_error_ = on_error;
    if (plan_) debugger_.set_break_on_error(on_error && !plan_->no_debug);
    out_.respond(r);
}

void DapSession::on_configuration_done(const Request& r) {
    out_.respond(r);
    configured_ = true;
    // The started_ test keeps a repeated configurationDone from running the script a second time.
    if (plan_ && !started_) start_wanted_ = true;
}

void DapSession::on_threads(const Request& r) {
    out_.respond(r, {{"threads", Json::array({{{"id", THREAD_ID}, {"name", "device"}}})}});
}

void DapSession::on_disconnect(const Request& r) {
    // The reply has to go out before the throw, which leaves this handler. A view exists just
    // during a stop, when run_script is on the stack to catch Disconnect; otherwise the flag alone
    // ends serve.
    out_.respond(r);
    disconnected_ = true;
    if (view_) throw Disconnect{};
}

// --- the runs ---

void DapSession::send_console(std::string_view bytes) {
    // Hides output that a re-run repeats. console_made_ counts the bytes of this pass,
    // console_sent_ the furthest point shown in earlier ones. With 100 bytes already sent, a
    // re-run's first 60 are dropped; if 50 more follow, start is 60, skip is 40 and the last 10
    // are sent. This relies on each pass printing the same bytes.
    const size_t start = console_made_;
    console_made_ += bytes.size();
    if (console_made_ <= console_sent_) return;
    const size_t skip = console_sent_ > start ? console_sent_ - start : 0;
    out_.output("stdout", std::string(bytes.substr(skip)));
    console_sent_ = console_made_;
}

interpreter::debug::Debugger* DapSession::debugger() {
    return &debugger_;
}

// Also used when a landing is done: it clears the instruction target and turns breakpoints back
// on, so that the script runs on from there as in a first run.
void DapSession::debug_normally() {
    debugger_.set_breakpoints_enabled(!plan_->no_debug);
    debugger_.stop_at_instruction(std::nullopt);
}

// Sets the debugger's switches for the kind of pass in pass_, so pass_ and target_count_ must be
// set before a Rerun is thrown. console_sent_ is deliberately not reset with the per-pass values,
// or repeated output would show twice.
void DapSession::prepare_pass() {
    const bool debugging = !plan_->no_debug;
    debugger_.set_break_on_error(debugging && break_on_error_);
    console_made_ = 0;
    script_failed_ = false;
    switch (pass_) {
        case PassKind::Normal:
            debug_normally();
            debugger_.set_stop_on_entry(debugging && plan_->stop_on_entry);
            break;
        case PassKind::CountBreakpoints:
            // Breakpoints have to be on here, as their hits are what the pass collects; the
            // instruction target ends it at the moment the editor is looking at.
            debugger_.set_breakpoints_enabled(true);
            debugger_.stop_at_instruction(target_count_);
            debugger_.set_stop_on_entry(false);
            break;
        case PassKind::Land:
            // With breakpoints off, the ones passed on the way do not hold up the replay.
            debugger_.set_breakpoints_enabled(false);
            debugger_.stop_at_instruction(target_count_);
            // A landing on the first instruction is the entry stop itself.
            debugger_.set_stop_on_entry(target_count_ == 0);
            break;
    }
}

void DapSession::run_script() {
    started_ = true;
    LeaveCheck leave_check(*signals_);
    // The setup holds pointers to the plan, the drive and the leave check, all of which outlive
    // the loop, so the same setup serves each re-run.
    PassSetup setup{&*plan_,
                    drive_.get(),
                    this,
                    &leave_check,
                    [this](std::string_view bytes) { send_console(bytes); },
                    [this] { return leaving(); }};
    pass_ = PassKind::Normal;
    prepare_pass();
    for (;;) {
        try {
            // Must come before the pass, so that a pause or leave request reaches the debugger,
            // including one that arrived between two passes.
            set_running(true);
            const auto end = run_pass(setup);
            set_running(false);
            // A fault means the script did not start. The editor still gets an exit code and,
            // after the loop, the terminated event.
            if (!end) {
                out_.output("stderr", "nimbaro dap: " + end.fault().message + "\n");
                out_.event("exited", {{"exitCode", end.fault().status}});
            } else {
                if (!end->stopped.empty())
                    out_.output("stderr", "nimbaro dap: " + end->stopped + "\n");
                // As nimbaro run says it: the device itself returns 0 after an error.
                const int status =
                    end->status == 0 && script_failed_ ? EXIT_SCRIPT_ERROR : end->status;
                out_.event("exited", {{"exitCode", status}});
            }
            break;
        } catch (const Rerun&) {
            set_running(false);
            prepare_pass();
        } catch (const Disconnect&) {
            // The editor's disconnect is answered by the session's loop when the run was
            // left before it was read.
            set_running(false);
            // Returns without the exited and terminated events, as the session is ending anyway.
            return;
        }
    }
    out_.event("terminated");
}

// Called by the debugger at each stop, and decides whether the editor hears of it. In the passes
// made for going back, stops before the target are passed over; the value returned tells the
// debugger how to go on, and a throw abandons the pass.
Resume DapSession::stopped(const StopEvent& event, const PausedView& view) {
    const uint64_t count = event.instruction_count;
    const char* reason = dap_reason(event.reason);
    switch (pass_) {
        case PassKind::CountBreakpoints:
            // A session that is leaving gives up the search and falls through to the stop below,
            // where reading the queued disconnect or the end of input ends the run.
            if (leaving()) break;
            if (count < target_count_) {
                // Pauses and errors are passed over without being noted. A breakpoint at the
                // target count itself is not noted either, so going back does not find the present
                // stop again.
                if (event.reason == StopReason::Breakpoint) breakpoint_counts_.push_back(count);
                return Resume::Continue;
            }
            // The current moment is reached: back to the last breakpoint before it, or to
            // the start when there is none.
            target_count_ = breakpoint_counts_.empty() ? 0 : breakpoint_counts_.back();
            landing_reason_ = breakpoint_counts_.empty() ? "entry" : "breakpoint";
            pass_ = PassKind::Land;
            throw Rerun{};
        case PassKind::Land:
            if (leaving()) break;
            if (count < target_count_) return Resume::Continue;
            // From here the pass counts as a normal one, so later stops are shown to the editor,
            // and this one carries the reason chosen when the landing was planned.
            pass_ = PassKind::Normal;
            debug_normally();
            reason = landing_reason_;
            break;
        case PassKind::Normal:
            break;
    }
    // What the editor reads is valid only during this stop, however it ends.
    struct StopScope {
        DapSession& session;
        StopScope(DapSession& s, const StopEvent& event, const PausedView& view) : session(s) {
            // Withdraws the debugger and marks the session stopped, so a pause sent now is
            // ignored.
            session.set_running(false, true);
            session.event_ = &event;
            session.view_ = &view;
            // An answer left from the previous stop would end the nested loop before a request was
            // read.
            session.resume_.reset();
            session.handles_.clear();
        }
        // Runs on a resume and also when Rerun or Disconnect is thrown, so the pointers to the
        // debugger's event and view do not outlast the call. After a throw, run_script sets the
        // running state again.
        ~StopScope() {
            session.event_ = nullptr;
            session.view_ = nullptr;
            session.handles_.clear();
            session.set_running(true);
        }
    } scope(*this, event, view);
    if (!leaving()) report_stop(event, reason);
    serve_while_stopped(event);
    // The loop returns normally just when resume_ holds a value; its other exits are exceptions.
    return *resume_;
}

void DapSession::report_stop(const StopEvent& event, const std::string& reason) {
    Json body = {{"reason", reason}, {"threadId", THREAD_ID}, {"allThreadsStopped", true}};
    if (!event.message.empty()) {
        body["text"] = event.message;
        // A message comes with a script error or, on other stops, is shown as a breakpoint
        // condition that failed.
        body["description"] = event.reason == StopReason::Error
                                  ? "error: " + event.message
                                  : "breakpoint condition: " + event.message;
    }
    out_.event("stopped", std::move(body));
}

void DapSession::serve_while_stopped(const StopEvent&) {
    while (!resume_) {
        const Frame frame = input_->pop();
        // With the input ended no resume can arrive, so waiting on would hang the session.
        if (frame.kind == Frame::Kind::End) throw Disconnect{};
        dispatch_.handle(frame);
    }
}

// Sends the failure reply itself when there is no stop, so a caller that gets null must return
// without answering.
const PausedView* DapSession::paused_for(const Request& r) {
    if (!view_) out_.fail(r, r.command + ": the script is not stopped");
    return view_;
}

void DapSession::on_resume(const Request& r, Resume how) {
    if (!paused_for(r)) return;
    // The script does not move yet: the nested loop sees the value after this handler returns, by
    // which time the reply has been sent.
    resume_ = how;
    out_.respond(r, {{"allThreadsContinued", true}});
}

void DapSession::on_pause(const Request& r) {
    // While running the input's thread asked the debugger already; stopped, there is
    // nothing to do.
    out_.respond(r);
}

void DapSession::on_step_back(const Request& r) {
    if (!paused_for(r)) return;
    // The success reply goes first because the throw below leaves the handler.
    out_.respond(r);
    if (event_->previous_line_start == event_->instruction_count) {
        // No line ran before this one: the stop stays where it is.
        report_stop(*event_, "step");
        return;
    }
    // If the line before began at count 840 and the script stands at 870, the next pass replays
    // from the start and stops at 840.
    pass_ = PassKind::Land;
    target_count_ = event_->previous_line_start;
    landing_reason_ = "step";
    throw Rerun{};
}

void DapSession::on_reverse_continue(const Request& r) {
    if (!paused_for(r)) return;
    out_.respond(r);
    // Going back takes two passes: one notes the breakpoints hit before the present count, the
    // next lands on the last of them. Counts from an earlier search are cleared so that they
    // cannot be chosen.
    pass_ = PassKind::CountBreakpoints;
    target_count_ = event_->instruction_count;
    breakpoint_counts_.clear();
    throw Rerun{};
}

void DapSession::on_stack_trace(const Request& r) {
    const PausedView* view = paused_for(r);
    if (!view) return;
    const Arguments args(r);
    const auto stack = view->stack();
    // A negative start is taken as 0, and levels of 0 or less means all frames. With 10 frames,
    // start 2 and levels 3 give indexes 2, 3 and 4, while totalFrames still says 10.
    const int64_t start = std::max<int64_t>(0, args.integer("startFrame", 0));
    const int64_t levels = args.integer("levels", 0);
    Json frames = Json::array();
    for (int64_t i = start; i < int64_t(stack.size()); ++i) {
        if (levels > 0 && i - start >= levels) break;
        const auto& frame = stack[size_t(i)];
        Json entry = {{"id", i + 1},
                      {"name", frame.function},
                      {"line", frame.where.line < 0 ? 0 : frame.where.line - 1 + line_base_},
                      {"column", line_base_}};
        if (!frame.where.file.empty())
            entry["source"] = {{"name", base_name(frame.where.file)},
                               {"path", normal_path(frame.where.file)}};
        frames.push_back(std::move(entry));
    }
    out_.respond(r, {{"stackFrames", std::move(frames)}, {"totalFrames", stack.size()}});
}

void DapSession::on_scopes(const Request& r) {
    const PausedView* view = paused_for(r);
    if (!view) return;
    const int64_t frame_id = Arguments(r).required_integer("frameId");
    // The lower bound is tested first, so the cast to unsigned does not see a negative id.
    if (frame_id < 1 || uint64_t(frame_id) > view->stack().size())
        return out_.fail(r, "scopes: no frame " + std::to_string(frame_id));
    const size_t frame = size_t(frame_id - 1);
    using Kind = VariableHandles::Kind;
    // Each scope gets a handle that on_variables looks up later. Globals and Device pass index 0
    // because they do not depend on the frame, and Globals is marked expensive so that editors
    // need not fetch it unasked.
    const auto scope = [this](const char* name, Kind kind, size_t index, bool expensive) {
        return Json{{"name", name},
                    {"variablesReference", handles_.make({kind, index, 0})},
                    {"expensive", expensive}};
    };
    out_.respond(r, {{"scopes", Json::array({scope("Locals", Kind::Locals, frame, false),
                                             scope("Upvalues", Kind::Upvalues, frame, false),
                                             scope("Globals", Kind::Globals, 0, true),
                                             scope("Device", Kind::Device, 0, false)})}});
}

void DapSession::on_variables(const Request& r) {
    const PausedView* view = paused_for(r);
    if (!view) return;
    const int64_t reference = Arguments(r).required_integer("variablesReference");
    // Handles are cleared at both ends of a stop, so a reference is good for the stop that gave it
    // out.
    const VariableHandles::Handle* handle = handles_.find(reference);
    if (!handle) return out_.fail(r, "variables: no variables " + std::to_string(reference));
    const VariableHandles::Handle copy = *handle;  // the list may grow as it is made
    out_.respond(r, {{"variables", variables_json(*view, handles_, copy)}});
}

void DapSession::on_evaluate(const Request& r) {
    const PausedView* view = paused_for(r);
    if (!view) return;
    const Arguments args(r);
    const std::string expression = args.required_text("expression");
    // Without a frame id the expression is evaluated in the first frame of the stack.
    const int64_t frame_id = args.integer("frameId", 1);
    if (frame_id < 1) return out_.fail(r, "evaluate: no frame " + std::to_string(frame_id));
    const auto result = view->evaluate(expression, size_t(frame_id - 1));
    if (!result.ok) return out_.fail(r, result.error);
    // The value goes through the same handle list as the variables, so a result with parts can be
    // opened by a variables request.
    const Json shown = variable_json(result.value, handles_);
    out_.respond(r, {{"result", shown["value"]},
                     {"type", shown["type"]},
                     {"variablesReference", shown["variablesReference"]}});
}

// Device memory by a named area ("screen", "page0", "handoff", ...) or a linear address
// (decimal or 0x hex), the whole 1 MiB at most.
void DapSession::on_read_memory(const Request& r) {
    const PausedView* view = paused_for(r);
    if (!view) return;
    constexpr int64_t MEMORY_BYTES = 1 << 20;
    const Arguments args(r);
    const std::string where = args.required_text("memoryReference");
    const int64_t offset = args.integer("offset", 0);
    const int64_t count = args.required_integer("count");
    // Both are bounded before they are used: the count limits how much is read and encoded, and
    // the offset may go either way from the base.
    if (count < 0 || count > MEMORY_BYTES || offset < -MEMORY_BYTES || offset > MEMORY_BYTES)
        return out_.fail(r, "readMemory: count and offset must be within 1 MiB");
    int64_t base = 0;
    if (const auto area = view->area(where)) {
        base = area->linear;
    } else {
        size_t used = 0;
        try {
            base = std::stoll(where, &used, 0);
        } catch (const std::exception&) {
            used = 0;
        }
        // The whole text must be a number: "0x400zz" converts but uses 5 of its 7 characters and
        // is refused, as is text that threw and left used at 0.
        if (used == 0 || used != where.size())
            return out_.fail(r, "readMemory: \"" + where + "\" is neither an area nor an address");
    }
    // The mask wraps the start address within 1 MiB. Base 0xFFFF0 with offset 0x20 gives 0x00010,
    // and base 0 with offset -16 gives 0xFFFF0.
    const uint32_t linear = uint32_t((base + offset) & (MEMORY_BYTES - 1));
    const auto bytes = view->read_memory(linear, size_t(count));
    char address[16];
    // Five digits hold the highest masked address, 0xFFFFF, and the reply shows where reading
    // really began after the wrap.
    std::snprintf(address, sizeof address, "0x%05X", unsigned(linear));
    out_.respond(r, {{"address", address}, {"data", base64_encode(bytes)}});
}

}  // namespace app::dap
