/*
 * Drives the debugger from single keys while a run is stopped. The debugger calls stopped(), which
 * keeps a pointer to the paused view and blocks in the screen's hold_until; meanwhile key()
 * changes the choices, redraws the panel, or sets resume_, which ends the wait. view_ doubles as
 * the mark of being stopped, so it is set just for the length of that call. Without a screen the
 * panel is printed and the run continues.
 */
#include "app/debugger/key_debugger.h"

#include <cstdio>

#include "app/debugger/debug_panel.h"

namespace app {

using interpreter::debug::Resume;

KeyDebugger::KeyDebugger() : debugger_(*this) {}

std::vector<std::string> KeyDebugger::panel() const {
    if (!view_) return {};
    PanelChoices c;
    c.frame = frame_;
    c.expand_tables = expand_tables_;
    c.show_globals = show_globals_;
    c.picture = pictures_;
    c.memory_at = memory_at_;
    c.message = message_;
    if (prompt_ == Prompt::Breakpoint)
        c.prompt = "breakpoint at (LINE or FILE:LINE): " + typed_ + "_";
    if (prompt_ == Prompt::Memory) c.prompt = "memory at (hex address or area): " + typed_ + "_";
    return debug_panel(event_, *view_, c);
}

void KeyDebugger::refresh() {
    if (screen_) screen_->show_panel(panel());
}

Resume KeyDebugger::stopped(const interpreter::debug::StopEvent& event,
                            const interpreter::debug::PausedView& view) {
    event_ = event;
    // The view is borrowed for this call; each way out sets view_ back to null. The frame, prompt
    // and message start afresh, while the expanded tables, globals, picture and memory address
    // carry over from the previous stop.
    view_ = &view;
    resume_.reset();
    frame_ = 0;
    prompt_ = Prompt::None;
    message_.clear();
    if (!screen_) {
        for (const std::string& line : panel()) std::fprintf(stderr, "%s\n", line.c_str());
        view_ = nullptr;
        return Resume::Continue;
    }
    refresh();
    screen_->hold_until([this] { return resume_.has_value(); });
    // Cleared before the screen is told, so that holding() is already false and panel() empty when
    // it draws again.
    view_ = nullptr;
    screen_->show_panel({});
    // hold_until can also return because the user stops nimbaro, with no choice made; the run is
    // then told to continue.
    return resume_.value_or(Resume::Continue);
}

void KeyDebugger::prompt_done() {
    // The prompt is closed before its text is examined, so a wrong entry leaves a message and not
    // an open prompt. An empty entry changes nothing.
    const std::string text = typed_;
    const Prompt was = prompt_;
    prompt_ = Prompt::None;
    typed_.clear();
    if (text.empty()) return;
    if (was == Prompt::Breakpoint) {
        // A bare line number refers to the selected frame's file, or to the file of the stop if
        // there is no such frame.
        std::string file = event_.where.file;
        const auto stack = view_->stack();
        if (frame_ < stack.size()) file = stack[frame_].where.file;
        std::string line_text = text;
        if (const size_t colon = text.rfind(':'); colon != std::string::npos) {
            file = text.substr(0, colon);
            line_text = text.substr(colon + 1);
        }
        char* end = nullptr;
        const long line = std::strtol(line_text.c_str(), &end, 10);
        // The whole text has to be a number above 0: "12x", "0" and "main.lua:" are refused.
        if (line_text.empty() || *end || line <= 0) {
            message_ = "not a line: " + text;
            return;
        }
        const bool set = debugger_.toggle_breakpoint(file, int(line));
        message_ = std::string(set ? "breakpoint set at " : "breakpoint cleared at ") + file + ":" +
                   std::to_string(line);
        return;
    }
    // Area names are tried first, so a name made up of hex digits would win over the address.
    if (const auto area = view_->area(text)) {
        memory_at_ = area->linear;
        message_ = area->name + ": " + std::to_string(area->length) + " bytes";
        return;
    }
    char* end = nullptr;
    const unsigned long at = std::strtoul(text.c_str(), &end, 16);
    if (*end) {
        message_ = "not an address or area: " + text;
        return;
    }
    // Kept to 20 bits: "11A200" shows 1A200. A leading 0x is accepted by strtoul in base 16.
    memory_at_ = uint32_t(at & 0xFFFFF);
    message_.clear();
}

void KeyDebugger::key(const std::string& name) {
    if (!view_) return;
    // An open prompt takes every key, so "c" is typed and does not continue the run. Names longer
    // than one byte, other than the three handled here, are ignored.
    if (prompt_ != Prompt::None) {
        if (name == "Enter")
            prompt_done();
        else if (name == "Escape")
            prompt_ = Prompt::None, typed_.clear();
        else if (name == "Backspace") {
            if (!typed_.empty()) typed_.pop_back();
        } else if (name.size() == 1) {
            typed_ += name;
        }
        refresh();
        return;
    }
    message_.clear();
    const size_t frames = view_->stack().size();
    if (name == "c")
        resume_ = Resume::Continue;
    else if (name == "n")
        resume_ = Resume::StepOver;
    else if (name == "s")
        resume_ = Resume::StepIn;
    else if (name == "o")
        resume_ = Resume::StepOut;
    else if (name == "Up" && frame_ > 0)
        --frame_;
    else if (name == "Down" && frame_ + 1 < frames)
        ++frame_;
    else if (name == "x")
        expand_tables_ = !expand_tables_;
    else if (name == "g")
        show_globals_ = !show_globals_;
    else if (name == "p")
        pictures_ = pictures_ >= 8 ? -1 : pictures_ + 1;
    else if (name == "b")
        prompt_ = Prompt::Breakpoint;
    else if (name == "m")
        prompt_ = Prompt::Memory;
    else if (name == "PageDown" && memory_at_)
        memory_at_ = (*memory_at_ + 128) & 0xFFFFF;
    else if (name == "PageUp" && memory_at_)
        memory_at_ = (*memory_at_ - 128) & 0xFFFFF;
    // Once a choice to resume is made there is nothing to redraw; stopped() clears the panel.
    if (!resume_) refresh();
}

}  // namespace app
