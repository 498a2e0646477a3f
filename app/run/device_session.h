#pragma once
// One run of the device for nimbaro run and nimbaro boot: the machine set up from the
// run options, the chosen display, scripted keys, the programs, and what is left at the
// end (screenshot, memory dump, the store written back). Returns nimbaro's exit status:
// the DOS status of the last program, 124 for --timeout, 130 when the user ended it,
// 1 when nimbaro itself failed; messages go to standard error.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/cli/fault.h"
#include "app/run/run_options.h"
#include "app/run/script_report.h"
#include "platform/machine/machine.h"

namespace app {

struct SessionLabel;
class KeyDebugger;

struct DeviceSession {
    // Shown in the display's title; the store name of the script run, when known.
    std::string script;
    // The store image to load and write back; empty: a fresh store, not kept.
    std::string store_image;
    // Sets up the machine before the first program: store, drives, formats.
    std::function<Outcome(platform::Machine&)> prepare;
    // The program to start; boot starts it again after each script.
    std::function<std::unique_ptr<platform::Program>()> make_program;
    std::vector<std::string> argv;
    // Start the program again after it handed over to another program by exec (boot:
    // the menu comes back after each script) until the program itself ends.
    bool again_after_exec = false;
    // A display the caller brings (the web page's); none: the one the options choose.
    std::function<std::unique_ptr<platform::FrontEnd>(const SessionLabel&)> display;
    // Shown the run's last picture, the one --screenshot saves, with the LCD's contrast
    // level at the end: a display that stays on screen after the run (the web page's).
    std::function<void(const platform::LcdImage&, uint8_t contrast_level)> show_last_picture;
    // The script reports of the run, held back while the terminal display is open.
    ScriptReport* report = nullptr;
    // How to start the script NAME again from its start (F5, --watch); without it the
    // session starts again from its first program.
    std::function<std::unique_ptr<platform::Program>(const std::string& name)> restart_script;
    // --watch: asked a few times a second whether to start the script again; with it a
    // script that ends waits, the display open, for the next change. It may write
    // what is wrong (a compile error) into `problem', which the display shows too.
    std::function<bool(std::string& problem)> changed;
    // Once the device has stopped and its messages are out: the machine as the last
    // program left it and nimbaro's status, for a word of explanation.
    std::function<void(platform::Machine& machine, int status)> finished;
    // --debug: the debugger that holds the display while a script is stopped.
    KeyDebugger* debugger = nullptr;
};

int run_device_session(const CheckedRunOptions& options, const DeviceSession& session);

// The display the options ask for, or the best one here: a window when a display is
// available, else the terminal when standard output is one, else none.
DisplayKind choose_display(std::optional<DisplayKind> asked);

}  // namespace app
