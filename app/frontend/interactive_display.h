#pragma once
// What the window and the terminal share: pacing virtual time to real time, drawing at
// about 60 pictures a second (not at every hlt), reading host keys into the key matrix
// through the key map, and the front end's own keys (screenshot, fast-forward, pause).
// A display only says how to read its input and how to draw.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/debugger/key_debugger.h"
#include "app/frontend/gif_recording.h"
#include "app/frontend/keystroke_queue.h"
#include "app/frontend/real_time_pacer.h"
#include "app/frontend/screen_capture.h"
#include "app/keys/key_map.h"
#include "app/keys/key_recording.h"
#include "app/run/run_stats.h"
#include "platform/machine/machine.h"

namespace app {

// Thrown from the front end when the user ends nimbaro (closes the window, Ctrl-C). Like
// the machine's own exit and exec types it is not a std::exception, so no program frame
// catches it on its way out.
struct UserStop {};

// Thrown from the front end to start the session's device again on the same store,
// the display staying open: the running script from its start (F5, or --watch after a
// change), or the device from its first program (F8).
struct SessionRestart {
    bool to_first_program = false;
};

// What the title line shows besides the running program.
struct SessionLabel {
    std::string script;  // the script's store name, when nimbaro knows it
};

// How the display looks on the screen at this moment.
struct DisplayStatus {
    std::string program;  // the running program, empty between programs
    std::string script;
    bool paused = false;
    bool fast_forward = false;
    uint8_t contrast_level = 0;
    // The status line's figures, once the display was given them (show_figures).
    std::optional<StatusFigures> figures;
};

class InteractiveDisplay : public platform::FrontEnd, public DebugScreen {
  public:
    static constexpr std::chrono::microseconds DRAW_PERIOD{16'667};
    static constexpr std::chrono::milliseconds INPUT_PERIOD{4};
    static constexpr std::chrono::milliseconds PAUSE_SLICE{10};

    InteractiveDisplay(KeyMap keys, const SessionLabel& label)
        : keys_(std::move(keys)), label_(label) {}

    void on_time(platform::Machine& machine) final;
    // Messages for the user outside the picture: the terminal's footer for a while;
    // stderr by default.
    virtual void notice(const std::string& text);
    // --record-keys: every change of a device key from now on is noted there.
    void record_keys(KeyRecording* recording) { recording_ = recording; }
    // The status line: the run's figures from `stats' (null: memory unknown) with the
    // machine's, taken again a few times a second.
    void show_figures(const RunStats* stats) { live_.emplace(stats); }
    // F9's GIF, when one is being recorded: written now (the display is closing).
    void finish_gif(const platform::Machine& machine) {
        if (gif_) toggle_gif(machine);
    }
    // --debug: F6 pauses the run on `machine' and the stopped run holds the keyboard.
    void set_debugger(KeyDebugger* debugger, platform::Machine* machine);
    void hold_until(const std::function<bool()>& done) override;
    // The window's panel goes to the terminal that started it (standard error).
    void show_panel(const std::vector<std::string>& lines) override;

  protected:
    // A host key went down or up, by its canonical name (key_map.h). A device key stays
    // down for at least the shortest hold (KEY_HOLD), however short the press.
    void host_key_down(platform::Machine& machine, const std::string& name);
    void host_key_up(platform::Machine& machine, const std::string& name);
    // A keystroke of a terminal: a press without a release (keystroke_queue.h).
    void host_key_typed(platform::Machine& machine, const std::string& name);
    void release_all_keys(platform::Machine& machine);
    // Where F12 screenshots go: a new file in the working folder.
    void save_screenshot(const platform::Machine& machine);
    // Lets real time pass while virtual time waits for it (pacing, pause): a sleep by
    // default; a page must give the browser its thread back instead.
    virtual void wait_real(RealClock::duration duration);

    virtual void poll_input(platform::Machine& machine) = 0;
    virtual void draw(const platform::Machine& machine, const DisplayStatus& status) = 0;

  private:
    struct HeldKey {
        MatrixKey key;
        KeyMoment pressed;
        bool release_asked;
    };
    // Acts on a key binding other than a device key; false for a device key.
    bool front_end_action(platform::Machine& machine, const KeyBinding& binding);
    void advance_keys(platform::Machine& machine);
    void set_device_key(platform::Machine& machine, MatrixKey key, bool down);
    std::string new_file_name(const char* extension);
    void toggle_gif(const platform::Machine& machine);
    void service(platform::Machine& machine, bool force_draw);
    DisplayStatus status(const platform::Machine& machine) const;

    KeyMap keys_;
    std::map<std::string, HeldKey> held_;  // device keys down, by host key
    KeystrokeQueue typed_;
    const SessionLabel& label_;
    RealTimePacer pacer_;
    RealClock::time_point last_draw_{};
    RealClock::time_point last_input_{};
    bool paused_ = false;
    bool fast_forward_ = false;
    bool restart_pacing_ = false;
    int screenshots_ = 0;
    KeyRecording* recording_ = nullptr;
    std::unique_ptr<GifRecording> gif_;  // F9
    std::optional<LiveFigures> live_;
    KeyDebugger* debugger_ = nullptr;
    platform::Machine* debugged_machine_ = nullptr;
};

}  // namespace app
