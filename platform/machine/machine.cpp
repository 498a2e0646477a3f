/*
 * Moves virtual time, delivers the interrupts that fall due and runs programs as processes. Time
 * passes when code halts or spends a stated amount: both take events from the clock, check the
 * deadline, deliver, and at the end tell the time watch and then the front end. Programs run in a
 * loop that turns exit into a status and exec into the next program. A missed deadline unwinds
 * that loop as RunTimeout.
 */
#include "platform/machine/machine.h"

#include <cstdio>

#include "platform/bios/system_font.h"
#include "platform/memory/device_map.h"

namespace platform {

namespace {
ConsoleSink default_sink(ConsoleSink sink) {
    if (sink) return sink;
    return [](std::string_view bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
    };
}
}  // namespace

// The sink is filled in before the settings are moved, so DOS gets a callable one; later members
// read settings_, as the parameter is moved from by then. formats_ is constructed after dos_, so
// the Dos constructor must not call the callback.
Machine::Machine(MachineSettings settings)
    : settings_((settings.console_sink = default_sink(std::move(settings.console_sink)),
                 std::move(settings))),
      cpu_(memory_),
      clock_(settings_.clock),
      keypad_(clock_),
      seed_(settings_.seed),
      lcd_(memory_),
      bios_(memory_, cpu_, lcd_, settings_.bios),
      dos_(memory_, cpu_, settings_.console_sink, settings_.drives,
           [this](std::span<const uint8_t> file) { return recognise(file); }),
      store_(memory_) {
    keypad_.attach(ports_);
    seed_.attach(ports_);
    lcd_.attach(ports_);
    bios_.install();
    bios_.load_system_font(system_font());
    dos_.install();
    store_.format();
    if (!settings_.store_image.empty()) store_.attach(settings_.store_image);
}

bool Machine::frame_handler_installed() const {
    return cpu_.vector(bios_.frame_vector()) != bios_.frame_default_handler();
}

void Machine::deliver(ClockEvent event) {
    Registers regs;
    if (event == ClockEvent::Timer) {
        ++timer_interrupts_;
        cpu_.interrupt(VECTOR_TIMER, regs);
    } else {
        ++frame_interrupts_;
        // The LCD is told before the handler runs, so ahead of anything the handler draws.
        lcd_.on_frame_interrupt();
        cpu_.interrupt(bios_.frame_vector(), regs);
    }
}

void Machine::check_deadline() const {
    // The bound is inclusive, and callers check before delivering, so an event at the deadline is
    // not delivered.
    if (settings_.deadline_ns != 0 && clock_.now_ns() >= settings_.deadline_ns) throw RunTimeout{};
}

void Machine::notify_front_end() {
    if (time_watch_) time_watch_->on_time(clock_.now_ns());
    if (front_end_) front_end_->on_time(*this);
}

void Machine::hlt() {
    // The LCD raises its frame interrupt only while a program has hooked the frame
    // vector; until then a frame does not end the halt.
    for (;;) {
        const uint64_t start = clock_.now_ns();
        const ClockEvent event = clock_.take_next_event();
        // Added before the frame filter, so time spent on skipped frames counts as halted too.
        halted_ns_ += clock_.now_ns() - start;
        check_deadline();
        if (event == ClockEvent::Frame && !frame_handler_installed()) continue;
        deliver(event);
        break;
    }
    notify_front_end();
}

void Machine::spend(uint64_t ns) {
    const uint64_t target = clock_.now_ns() + ns;
    // An event exactly at the target still belongs to this work: from 1000 with 500 to spend, one
    // at 1500 is delivered and one at 1501 waits.
    while (clock_.next_event_ns() <= target) {
        const ClockEvent event = clock_.take_next_event();
        check_deadline();
        if (event == ClockEvent::Frame && !frame_handler_installed()) continue;
        deliver(event);
    }
    clock_.advance_to(target);
    check_deadline();
    notify_front_end();
}

const ExecutableFormat* Machine::recognise(std::span<const uint8_t> file) const {
    // The first match in order of registration wins. The pointer returned goes stale when
    // add_format makes the vector grow.
    for (const auto& f : formats_)
        if (f.recognise && f.recognise(file)) return &f;
    return nullptr;
}

const ExecutableFormat* Machine::format(const std::string& name) const {
    for (const auto& f : formats_)
        if (f.name == name) return &f;
    return nullptr;
}

int Machine::run(std::unique_ptr<Program> program, std::vector<std::string> argv) {
    int status = 0;
    try {
        status = run_process(std::move(program), std::move(argv));
    } catch (const RunTimeout&) {
        store_.write_back();
        throw;
    }
    store_.write_back();
    return status;
}

int Machine::run_process(std::unique_ptr<Program> program, std::vector<std::string> argv) {
    process_start_.reset();
    for (;;) {
        current_ = program.get();
        try {
            const int status = program->main(*this, argv);
            current_ = nullptr;
            // DOS keeps one byte of status: 256 becomes 0 and -1 becomes 255.
            return status & 0xFF;
        } catch (const ProgramExit& exit) {
            current_ = nullptr;
            return exit.status;
        } catch (const ExecRequest& exec) {
            const ExecutableFormat* f = format(exec.format);
            argv = exec.argv;
            // The old program's state goes before the new one starts, as its memory does.
            program.reset();
            current_ = nullptr;
            if (!f) return 1;
            // Recorded before the new program's main is entered on the next turn, so it finds its
            // own start data there.
            process_start_ = exe_load(memory_, exec.file, f->in_place_segment);
            program = f->make();
        }
    }
}

}  // namespace platform
