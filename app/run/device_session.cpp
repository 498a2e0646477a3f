#include "app/run/device_session.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <optional>
#include <thread>
#include <utility>

#include "app/cli/report.h"
#include "app/frontend/interactive_display.h"
#include "app/frontend/screen_capture.h"
#include "app/frontend/terminal_display.h"
#include "app/frontend/terminal_kind.h"
#include "app/frontend/window_connection.h"
#include "app/frontend/window_display.h"
#include "app/image/grey_picture.h"
#include "app/keys/key_script.h"
#include "app/paths/xdg.h"
#include "app/run/console_output.h"
#include "app/run/handoff_name.h"
#include "app/run/host_files.h"
#include "app/run/periodic_write_back.h"
#include "app/run/stop_signals.h"
#include "app/store/store_session.h"
#include "devlib/keys.h"
#include "platform/host/host_lock.h"

namespace app {

namespace {

constexpr uint64_t NS_PER_MS = 1'000'000;

// What the machine sees as its front end: the screenshot keeper, the display, the
// periodic write-back of the store, and the stop a signal asked for.
class SessionFrontEnd : public platform::FrontEnd {
  public:
    SessionFrontEnd(bool capture, ConsoleOutput& console)
        : capturing_(capture), console_(console) {}

    void on_time(platform::Machine& machine) override {
        console_.on_time();
        if (gif_ && !gif_paused_) gif_->on_time(machine);
        if (display_) display_->on_time(machine);
        StopSignals::check();
        write_back_.on_time(machine.store());
    }
    void on_exit_path(platform::Machine& machine) override {
        if (capturing_) capture_.on_exit_path(machine);
        // As the screenshot: the picture the script left, not the exit path's.
        if (gif_ && !gif_paused_) gif_->on_time(machine);
        gif_paused_ = true;
    }
    void resume() {
        capture_.resume();
        gif_paused_ = false;
    }

    std::unique_ptr<platform::FrontEnd> display_;
    ScreenCapture capture_;
    std::unique_ptr<GifRecording> gif_;  // --gif
    bool gif_paused_ = false;

  private:
    bool capturing_;
    ConsoleOutput& console_;
    PeriodicWriteBack write_back_;
};

// Tells whether a program ended by handing over to another one (exec) or by itself, and
// names the script handed over in the display's title.
class WatchedProgram : public platform::Program {
  public:
    WatchedProgram(std::unique_ptr<platform::Program> inner, bool& handed_over, SessionLabel& label)
        : inner_(std::move(inner)), handed_over_(handed_over), label_(label) {}
    std::string name() const override { return inner_->name(); }
    int main(platform::Machine& machine, const std::vector<std::string>& argv) override {
        try {
            return inner_->main(machine, argv);
        } catch (const platform::ExecRequest&) {
            handed_over_ = true;
            if (const auto script = handed_off_script(machine.memory())) label_.script = *script;
            throw;
        }
    }

  private:
    std::unique_ptr<platform::Program> inner_;
    bool& handed_over_;
    SessionLabel& label_;
};

Expected<std::unique_ptr<platform::FrontEnd>> open_display(DisplayKind kind,
                                                           const SessionLabel& label,
                                                           ConsoleOutput& console,
                                                           ScriptReport* report) {
    if (kind == DisplayKind::None) return std::unique_ptr<platform::FrontEnd>();
    auto keys = load_key_map(key_map_path());
    if (!keys) return keys.fault();
    std::string why;
    std::unique_ptr<platform::FrontEnd> display;
    if (kind == DisplayKind::Window) {
        display = WindowDisplay::open(std::move(*keys), label, why);
    } else {
        display = TerminalDisplay::open(std::move(*keys), label, why);
        if (display) console.hold();
        if (display && report) report->hold();
    }
    if (!display) return Fault{EXIT_FAILURE_STATUS, why};
    return display;
}

// What a run leaves: the store written back, the screenshot, the memory dump, the keys
// it recorded. The status of the last that could not be kept (each reported), 0 when
// all were.
int keep_results(const CheckedRunOptions& options, const DeviceSession& session,
                 platform::Machine& machine, ScreenCapture& capture,
                 const std::string& recorded_keys) {
    int failure = 0;
    const auto keep = [&](const Outcome& outcome) {
        if (!outcome) failure = report_fault(outcome.fault());
    };
    if (!session.store_image.empty()) {
        // Machine::run writes the store back at a program's end; a run the user stopped
        // still keeps what the programs changed so far.
        try {
            machine.store().write_back();
        } catch (const platform::StoreImageError& e) {
            keep(Fault{EXIT_FAILURE_STATUS, e.what()});
        }
    }
    if (!options.screenshot.empty())
        keep(write_lcd_picture(options.screenshot, capture.picture(machine)));
    if (!options.dump_memory.empty())
        keep(write_host_file(options.dump_memory, std::as_const(machine.memory()).all()));
    if (!options.record_keys.empty())
        keep(write_host_file(options.record_keys,
                             std::span(reinterpret_cast<const uint8_t*>(recorded_keys.data()),
                                       recorded_keys.size())));
    return failure;
}

// Sets, for the life of the object, what a window that lost its connection does: the
// run ends at the moment of time it is at, with what it made kept.
class ConnectionLostEnding {
  public:
    ConnectionLostEnding(const CheckedRunOptions& options, const DeviceSession& session,
                         const std::unique_ptr<platform::Machine>& machine, ScreenCapture& capture,
                         std::unique_ptr<GifRecording>& gif, const KeyRecording& recording) {
        on_window_connection_lost([&options, &session, &machine, &capture, &gif, &recording] {
            if (!machine) return;  // before the device's first start: nothing to keep
            machine->set_front_end(nullptr);
            report("stopped: the window's connection to the display was lost");
            int failure = keep_results(options, session, *machine, capture, recording.text());
            // As when the window is closed: the recording so far is a whole GIF.
            if (gif) {
                if (const Outcome made_gif = gif->finish(*machine); !made_gif)
                    failure = report_fault(made_gif.fault());
            }
            run_forced_exit_actions();
            std::fflush(nullptr);
            ::_exit(failure ? failure : EXIT_INTERRUPTED);
        });
    }
    ~ConnectionLostEnding() { on_window_connection_lost(nullptr); }
    ConnectionLostEnding(const ConnectionLostEnding&) = delete;
    ConnectionLostEnding& operator=(const ConnectionLostEnding&) = delete;
};

}  // namespace

DisplayKind choose_display(std::optional<DisplayKind> asked) {
    if (asked) return *asked;
    std::string why;
    if (window_available(why)) return DisplayKind::Window;
    bool terminal = isatty(STDOUT_FILENO) && isatty(STDIN_FILENO);
    // A display that is named but does not open is worth a word; none named is the
    // usual case of a terminal or a script. So is a terminal the display cannot draw on.
    std::optional<std::string> refused;
    if (terminal) refused = terminal_refusal();
    if (why.rfind("cannot", 0) == 0)
        report(why + "; " +
               (terminal && !refused ? "using the terminal" : "running without a display"));
    else if (refused)
        report(*refused + "; running without a display");
    if (refused) terminal = false;
    return terminal ? DisplayKind::Terminal : DisplayKind::None;
}

namespace {

// Asks the session's `changed' a few times a second of real time, from the machine's
// time hook, and starts the session again when it says so.
class ChangeWatch {
  public:
    static constexpr std::chrono::milliseconds PERIOD{200};

    explicit ChangeWatch(const DeviceSession& session) : session_(session) {}
    bool active() const { return bool(session_.changed); }

    void poll(platform::FrontEnd* display) {
        if (!active()) return;
        const auto now = std::chrono::steady_clock::now();
        if (now - last_ < PERIOD) return;
        last_ = now;
        std::string problem;
        const bool changed = session_.changed(problem);
        if (!problem.empty()) {
            if (auto* shown = dynamic_cast<InteractiveDisplay*>(display)) shown->notice(problem);
        }
        if (changed) throw SessionRestart{};
    }

  private:
    const DeviceSession& session_;
    std::chrono::steady_clock::time_point last_{};
};

// After the script ended under --watch: the device idles, halting as a script waiting
// for keys would, so the display stays live and the watch keeps asking. Real time is
// spent between halts so that a headless watch does not race through virtual time.
class WaitForChange : public platform::Program {
  public:
    std::string name() const override { return "WAITING"; }
    int main(platform::Machine& machine, const std::vector<std::string>&) override {
        devlib::ModeState mode;
        devlib::Device d{machine, mode};
        for (;;) {
            devlib::sys_wait(d, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
};

class WatchingFrontEnd : public platform::FrontEnd {
  public:
    WatchingFrontEnd(SessionFrontEnd& inner, ChangeWatch& watch) : inner_(inner), watch_(watch) {}
    void on_time(platform::Machine& machine) override {
        inner_.on_time(machine);
        // Scripted keys that restart the device do so at their moment, as F5 or F8 did.
        if (start_ && start_->restarts && machine.clock().now_ns() >= start_->restart_ns)
            throw SessionRestart{start_->to_first_program};
        watch_.poll(inner_.display_.get());
    }
    void on_exit_path(platform::Machine& machine) override { inner_.on_exit_path(machine); }
    // The scripted keys of this start of the device; null: none.
    void start_keys(const KeyStart* start) { start_ = start; }

  private:
    SessionFrontEnd& inner_;
    ChangeWatch& watch_;
    const KeyStart* start_ = nullptr;
};

// The figures of the status line: the script's, gathered for the display when the run
// does not gather them already (--stats), for as long as the session lasts.
class LiveStats {
  public:
    explicit LiveStats(ScriptReport* report) : report_(report) {}
    ~LiveStats() {
        if (report_ && report_->stats() == &own_) report_->stats_into(nullptr);
    }
    LiveStats(const LiveStats&) = delete;
    LiveStats& operator=(const LiveStats&) = delete;

    void show_in(platform::FrontEnd* display) {
        auto* shown = dynamic_cast<InteractiveDisplay*>(display);
        if (!shown) return;
        if (report_ && !report_->stats()) report_->stats_into(&own_);
        shown->show_figures(report_ ? report_->stats() : nullptr);
    }
    void restart() {
        if (report_ && report_->stats()) report_->stats()->restart();
    }

  private:
    ScriptReport* report_;
    RunStats own_;
};

Expected<std::unique_ptr<platform::Machine>> make_machine(
    const platform::MachineSettings& settings) {
    try {
        return std::make_unique<platform::Machine>(settings);
    } catch (const platform::StoreImageError& e) {
        return Fault{EXIT_FAILURE_STATUS, e.what()};
    }
}

}  // namespace

int run_device_session(const CheckedRunOptions& options, const DeviceSession& session) {
    // Installed first: a signal from now on ends the run by its usual way out.
    const StopSignals stop_signals;
    std::unique_ptr<platform::HostLock> lock;
    if (!session.store_image.empty()) {
        // A missing image leaves no lock file behind for a mistyped name.
        if (::access(session.store_image.c_str(), F_OK) != 0)
            return report_fault(file_fault(session.store_image,
                                           std::string("cannot be read: ") + std::strerror(errno)));
        // The store is written back at the end: a place it cannot go is found out now.
        auto locked = lock_store_for_change(session.store_image);
        if (!locked) return report_fault(locked.fault());
        lock = std::move(*locked);
    }
    ConsoleOutput console;
    platform::MachineSettings settings;
    if (options.tick_hz > 0) settings.clock.timer_hz = options.tick_hz;
    settings.seed = options.seed;
    settings.deadline_ns = options.timeout_ms * NS_PER_MS;
    settings.console_sink = [&console](std::string_view bytes) { console.write(bytes); };
    settings.store_image = session.store_image;

    // Reports and console text share the screen only when both go to the terminal.
    struct MidLineCheck {
        ScriptReport* report;
        ~MidLineCheck() {
            if (report) report->set_mid_line_check(nullptr);  // the console goes with us
        }
    } mid_line_check{session.report};
    if (session.report && isatty(STDOUT_FILENO) && isatty(STDERR_FILENO))
        session.report->set_mid_line_check([&console] { return console.mid_line(); });
    SessionLabel label{session.script};
    SessionFrontEnd front_end(!options.screenshot.empty() || session.show_last_picture, console);
    if (!options.gif.empty())
        front_end.gif_ = std::make_unique<GifRecording>(options.gif, options.gif_scale);
    ChangeWatch watch(session);
    WatchingFrontEnd watching(front_end, watch);
    bool display_open = false;
    KeyRecording recording;
    LiveStats live_stats(session.report);

    std::unique_ptr<platform::Machine> made;
    const ConnectionLostEnding connection_lost(options, session, made, front_end.capture_,
                                               front_end.gif_, recording);
    int status = 0;
    std::string stopped;
    // The first program of this start of the device: the session's own, or after F5
    // (and --watch) the script that was running.
    std::function<std::unique_ptr<platform::Program>()> first = session.make_program;
    size_t start_count = 0;
    for (bool first_start = true;; first_start = false) {
        auto machine_made = make_machine(settings);
        if (!machine_made) return report_fault(machine_made.fault());
        made = std::move(*machine_made);
        platform::Machine& machine = *made;
        if (session.prepare) {
            if (const Outcome ready = session.prepare(machine); !ready) {
                if (display_open) front_end.display_.reset();
                console.release();
                if (session.report) session.report->release();
                return report_fault(ready.fault());
            }
        }
        // The scripted keys are a timeline per start of the device.
        const KeyStart* keys =
            start_count < options.keys.size() ? &options.keys[start_count] : nullptr;
        if (keys) schedule_keys(machine.keypad(), keys->keys);
        watching.start_keys(keys);
        ++start_count;
        if (!display_open && session.display) {
            front_end.display_ = session.display(label);
            display_open = true;
        } else if (!display_open) {
            const DisplayKind kind = choose_display(options.display);
            if (kind == DisplayKind::None && !options.record_keys.empty())
                return report_fault(usage_fault(
                    "--record-keys: there are no keys to record without a window or the "
                    "terminal"));
            auto display = open_display(kind, label, console, session.report);
            if (!display) return report_fault(display.fault());
            front_end.display_ = std::move(*display);
            display_open = true;
            if (!options.record_keys.empty())
                dynamic_cast<InteractiveDisplay&>(*front_end.display_).record_keys(&recording);
        }
        if (first_start) live_stats.show_in(front_end.display_.get());
        machine.set_front_end(&watching);
        if (session.debugger)
            if (auto* shown = dynamic_cast<InteractiveDisplay*>(front_end.display_.get()))
                shown->set_debugger(session.debugger, &machine);

        std::optional<SessionRestart> restart;
        try {
            for (bool first_program = true;; first_program = false) {
                bool handed_over = false;
                front_end.resume();
                label.script = session.script;
                status = machine.run(
                    std::make_unique<WatchedProgram>(
                        first_program ? first() : session.make_program(), handed_over, label),
                    session.argv);
                if (!session.again_after_exec || !handed_over) break;
            }
            // Under --watch the device waits for the next change.
            if (watch.active()) machine.run(std::make_unique<WaitForChange>(), {});
        } catch (const SessionRestart& r) {
            restart = r;
        } catch (const platform::RunTimeout&) {
            status = EXIT_TIMEOUT;
            stopped = "stopped by --timeout after " + std::to_string(options.timeout_ms) +
                      " ms of virtual time";
        } catch (const UserStop&) {
            status = EXIT_INTERRUPTED;
            stopped = "stopped by the user";
        } catch (const SignalStop& stop) {
            status = stop_status(stop.signal);
            stopped = "stopped by " + signal_words(stop.signal);
        } catch (const platform::StoreImageError& e) {
            // The program left the store inconsistent; the image on the disk stays as it was.
            status = EXIT_FAILURE_STATUS;
            stopped = e.what();
        }
        machine.set_front_end(nullptr);
        // A signal that came after the last moment of time still ends the run as a stop.
        if (const int signal = StopSignals::requested(); signal && stopped.empty()) {
            status = stop_status(signal);
            stopped = "stopped by " + signal_words(signal);
            break;
        }
        if (!restart) break;
        // The next start finds the store as this one left it.
        if (!session.store_image.empty()) {
            try {
                machine.store().write_back();
            } catch (const platform::StoreImageError& e) {
                stopped = e.what();
                status = EXIT_FAILURE_STATUS;
                break;
            }
        }
        if (session.report) session.report->forget_failure();
        live_stats.restart();
        recording.restarted(machine.clock().now_ns(), restart->to_first_program);
        const std::string running = label.script;
        if (!restart->to_first_program && session.restart_script && !running.empty()) {
            first = [&session, running] { return session.restart_script(running); };
        } else {
            first = session.make_program;
        }
    }
    platform::Machine& machine = *made;
    if (auto* shown = dynamic_cast<InteractiveDisplay*>(front_end.display_.get()))
        shown->finish_gif(machine);
    front_end.display_.reset();  // gives the terminal back before anything more is printed
    console.release();
    if (session.report) session.report->release();
    if (!stopped.empty()) report(stopped);

    if (session.show_last_picture)
        session.show_last_picture(front_end.capture_.picture(machine),
                                  machine.lcd().contrast_level());
    int failure = keep_results(options, session, machine, front_end.capture_, recording.text());
    if (front_end.gif_) {
        if (const Outcome made_gif = front_end.gif_->finish(machine); !made_gif)
            failure = report_fault(made_gif.fault());
    }
    if (session.finished) session.finished(machine, status);
    return failure ? failure : status;
}

}  // namespace app
