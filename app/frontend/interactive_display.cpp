/*
 * Ties a running machine to a live screen and keyboard. The machine calls on_time(), which feeds
 * the GIF, has service() poll keys and draw when their periods are up, and holds the machine there
 * while it is paused or ahead of real time. Polled keys go to a holding debugger first, then to
 * the front end's own actions, then to the key matrix. Pause, fast-forward, restart and a debugger
 * hold set restart_pacing_, which the next on_time() spends on a new pacing origin.
 */
#include "app/frontend/interactive_display.h"

#include <cstdio>
#include <ctime>
#include <thread>

#include "app/cli/report.h"
#include "app/image/grey_picture.h"
#include "app/run/stop_signals.h"

namespace app {

void InteractiveDisplay::on_time(platform::Machine& machine) {
    if (gif_) gif_->on_time(machine);
    service(machine, false);
    // A stop signal ends a pause and the wait for real time: the session stops the
    // program once this returns.
    while (paused_ && !StopSignals::requested()) {
        wait_real(PAUSE_SLICE);
        service(machine, false);
    }
    // Spent even while fast-forward is on, so leaving fast-forward sets it again. With the old
    // origin, a run that did 60 s of virtual time in 5 s of real time would then stall for 55 s.
    if (restart_pacing_) {
        pacer_.restart(machine.clock().now_ns());
        restart_pacing_ = false;
    }
    if (fast_forward_) return;
    // Wait until real time catches up with virtual time, still drawing and reading
    // keys meanwhile: a halt in mono mode can move virtual time on by 55 ms.
    const RealClock::time_point due = pacer_.due(machine.clock().now_ns());
    for (RealClock::time_point now = RealClock::now(); now < due; now = RealClock::now()) {
        // Sleeping in slices keeps the keys live: a wait of 55 ms becomes about 14 sleeps of at
        // most 4 ms.
        wait_real(std::min<RealClock::duration>(due - now, INPUT_PERIOD));
        service(machine, false);
        // A key polled during the wait can make `due' out of date. A pause asked for here begins
        // at the next on_time().
        if (paused_ || fast_forward_ || restart_pacing_ || StopSignals::requested()) return;
    }
}

void InteractiveDisplay::service(platform::Machine& machine, bool force_draw) {
    const RealClock::time_point now = RealClock::now();
    if (now - last_input_ >= INPUT_PERIOD) {
        last_input_ = now;
        poll_input(machine);
        advance_keys(machine);
    }
    if (live_) live_->refresh(machine, now);
    if (force_draw || now - last_draw_ >= DRAW_PERIOD) {
        last_draw_ = now;
        draw(machine, status(machine));
    }
}

DisplayStatus InteractiveDisplay::status(const platform::Machine& machine) const {
    DisplayStatus s;
    if (const platform::Program* p = machine.current_program()) s.program = p->name();
    s.script = label_.script;
    s.paused = paused_;
    s.fast_forward = fast_forward_;
    s.contrast_level = machine.lcd().contrast_level();
    if (live_) {
        s.figures = live_->figures();
        s.figures->paused = paused_;
        s.figures->fast_forward = fast_forward_;
    }
    return s;
}

namespace {
// Both kinds of interrupt are added, so a hold is measured whichever of them is coming. None
// arrive while on_time() keeps the machine waiting, so a key let go during a pause may stay down
// until the run goes on.
KeyMoment moment(const platform::Machine& machine) {
    return KeyMoment{RealClock::now(), machine.timer_interrupts() + machine.frame_interrupts()};
}
}  // namespace

bool InteractiveDisplay::front_end_action(platform::Machine& machine, const KeyBinding& binding) {
    switch (binding.action) {
        case KeyAction::Device:
            return false;
        case KeyAction::Screenshot:
            save_screenshot(machine);
            break;
        case KeyAction::FastForward:
            fast_forward_ = !fast_forward_;
            restart_pacing_ = true;
            draw(machine, status(machine));
            break;
        case KeyAction::Pause:
            paused_ = !paused_;
            restart_pacing_ = true;
            draw(machine, status(machine));
            break;
        case KeyAction::Gif:
            toggle_gif(machine);
            break;
        case KeyAction::DebugPause:
            if (debugger_) debugger_->pause();
            break;
        case KeyAction::Restart:
        case KeyAction::Reset:
            release_all_keys(machine);
            held_.clear();
            // Set before the throw: the display outlives the restart, and the next device's clock
            // must not be paced from the old origin.
            restart_pacing_ = true;
            throw SessionRestart{binding.action == KeyAction::Reset};
    }
    return true;
}

void InteractiveDisplay::set_device_key(platform::Machine& machine, MatrixKey key, bool down) {
    machine.keypad().set_key(key.column, key.row, down);
    if (recording_) recording_->note(machine.clock().now_ns(), key, down);
}

void InteractiveDisplay::host_key_down(platform::Machine& machine, const std::string& name) {
    if (debugger_ && debugger_->holding()) return debugger_->key(name);
    const auto binding = keys_.lookup(name);
    if (!binding || front_end_action(machine, *binding)) return;
    set_device_key(machine, binding->key, true);
    // Pressing the same name again replaces its entry: the hold starts anew and a release asked
    // for earlier is cancelled.
    held_[name] = HeldKey{binding->key, moment(machine), false};
}

// Only marks the key, for advance_keys() to release. A name not in held_, such as a front end
// key's, is ignored.
void InteractiveDisplay::host_key_up(platform::Machine&, const std::string& name) {
    const auto it = held_.find(name);
    if (it != held_.end()) it->second.release_asked = true;
}

void InteractiveDisplay::host_key_typed(platform::Machine& machine, const std::string& name) {
    if (debugger_ && debugger_->holding()) return debugger_->key(name);
    const auto binding = keys_.lookup(name);
    if (!binding || front_end_action(machine, *binding)) return;
    typed_.type(binding->key, moment(machine));
}

// Held host keys still serve out their shortest hold and come up in advance_keys(); the typed key
// comes up at once, and keystrokes waiting behind it are dropped.
void InteractiveDisplay::release_all_keys(platform::Machine& machine) {
    for (auto& [name, held] : held_) held.release_asked = true;
    if (const auto key = typed_.clear()) set_device_key(machine, *key, false);
}

void InteractiveDisplay::advance_keys(platform::Machine& machine) {
    const KeyMoment now = moment(machine);
    for (auto it = held_.begin(); it != held_.end();) {
        const HeldKey& h = it->second;
        // A key pressed at 0 ms and let go at 10 ms comes up at the first pass from 80 ms on,
        // provided two interrupts have come since the press.
        if (h.release_asked && held_long_enough(h.pressed, now)) {
            set_device_key(machine, h.key, false);
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
    const KeystrokeQueue::Change change = typed_.advance(now);
    if (change.release) set_device_key(machine, *change.release, false);
    if (change.press) set_device_key(machine, *change.press, true);
}

// A new file in the working folder: nimbaro-DATE-TIME-N.EXTENSION.
std::string InteractiveDisplay::new_file_name(const char* extension) {
    char stamp[32];
    const std::time_t t = std::time(nullptr);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", std::localtime(&t));
    // Screenshots and GIFs share the counter, which keeps names made within one second apart: a
    // first screenshot ends in -1.png, a GIF after it in -2.gif.
    return "nimbaro-" + std::string(stamp) + "-" + std::to_string(++screenshots_) + extension;
}

void InteractiveDisplay::toggle_gif(const platform::Machine& machine) {
    if (gif_) {
        // The recording is dropped whether or not the file was written, but only after the notice,
        // which reads its path.
        const Outcome written = gif_->finish(machine);
        notice(written ? "GIF saved to " + gif_->path() : written.fault().message);
        gif_.reset();
        return;
    }
    gif_ = std::make_unique<GifRecording>(new_file_name(".gif"), GifRecording::DEFAULT_SCALE);
    gif_->on_time(machine);
    notice("recording " + gif_->path() + " (F9 stops)");
}

void InteractiveDisplay::save_screenshot(const platform::Machine& machine) {
    const std::string path = new_file_name(".png");
    const Outcome written = write_lcd_picture(path, machine.lcd().render_blended());
    notice(written ? "screenshot saved to " + path : written.fault().message);
}

void InteractiveDisplay::notice(const std::string& text) {
    report(text);
}

void InteractiveDisplay::wait_real(RealClock::duration duration) {
    std::this_thread::sleep_for(duration);
}

// hold_until() is given no machine and works on the one kept here, so this must be called before
// any hold.
void InteractiveDisplay::set_debugger(KeyDebugger* debugger, platform::Machine* machine) {
    debugger_ = debugger;
    debugged_machine_ = machine;
    if (debugger_) debugger_->set_screen(this);
}

// The device stands still: no keys reach it and no time passes; the display keeps
// drawing and reading the host's keys, which go to the debugger.
void InteractiveDisplay::hold_until(const std::function<bool()>& done) {
    platform::Machine& machine = *debugged_machine_;
    draw(machine, status(machine));
    while (!done() && !StopSignals::requested()) {
        wait_real(PAUSE_SLICE);
        // Called directly and not through service(), so advance_keys() does not run and the key
        // matrix keeps its state during the hold.
        poll_input(machine);
        const RealClock::time_point now = RealClock::now();
        if (now - last_draw_ >= DRAW_PERIOD) {
            last_draw_ = now;
            draw(machine, status(machine));
        }
    }
    restart_pacing_ = true;
}

void InteractiveDisplay::show_panel(const std::vector<std::string>& lines) {
    if (lines.empty()) return;
    std::string text = "\n";
    for (const std::string& line : lines) text += line + "\n";
    std::fputs(text.c_str(), stderr);
}

}  // namespace app
