/*
 * Takes a run's options from the command line to values a run can start with, in two steps. First
 * the options are declared on a CLI11 command, which writes what the user typed into a RunOptions
 * during its parse. Then check_run_options turns that into a CheckedRunOptions or returns the
 * first fault it meets. Breakpoints and the seed stay plain text until then, so their syntax is
 * decided by the two parse functions here. The check also goes to the host's files: it reads a key
 * script given as @FILE and tries the output paths.
 */
#include "app/run/run_options.h"

#include <CLI/CLI.hpp>
#include <algorithm>
#include <charconv>

#include "app/frontend/gif_recording.h"
#include "app/image/grey_picture.h"
#include "app/keys/key_script.h"
#include "app/keys/text_util.h"
#include "app/run/host_files.h"

namespace app {

namespace {
// Tested in check_run_options, whose fault text spells the number out as 10000, so the two change
// together.
constexpr double MAX_TICK_HZ = 10'000;
// A year of virtual time; far from overflowing the nanosecond clock.
constexpr uint64_t MAX_TIMEOUT_MS = 365ull * 24 * 3600 * 1000;
// A key script of hours of typing is a few megabytes.
constexpr uint64_t MAX_KEY_SCRIPT_BYTES = 16u << 20;
}  // namespace

// CLI11 keeps references to the fields and fills them when the command is parsed, so `options'
// must stay alive and in place until then. An option the user leaves out keeps its initial value
// from RunOptions, and check_run_options relies on that: an empty seed or a tick rate of -1 means
// not given.
void add_run_options(CLI::App& command, RunOptions& options) {
    // Any other word is refused during the parse, so check_run_options has just these three to map
    // and needs no fault of its own for the display.
    command
        .add_option("--display", options.display,
                    "where the LCD shows: window, terminal or none (default: a window when "
                    "DISPLAY or WAYLAND_DISPLAY names a display that opens, else the "
                    "terminal when both standard input and standard output are terminals, "
                    "else none)")
        ->check(CLI::IsMember({"window", "terminal", "none"}))
        ->type_name("KIND")
        ->group("Run options");
    command
        .add_option("--keys", options.keys,
                    "scripted keys in virtual time, events separated by \";\": wait MS, "
                    "press KEY, release KEY, tap KEY, restart (as F5: the script again, "
                    "later events timed from its new start), reset (as F8); KEY is 0..9, "
                    "CONFIRM, DEL, ESC, UP, DOWN, F1, K1..K50 or COLUMN:ROW; @FILE reads them "
                    "from FILE (one event a line, as --record-keys writes them)")
        ->type_name("EVENTS")
        ->group("Run options");
    command
        .add_option("--timeout", options.timeout_ms,
                    "stop after MS milliseconds of virtual time (exit status 124); 0, the "
                    "default, is no limit, so a headless script that waits for keys never "
                    "ends")
        ->type_name("MS")
        ->group("Run options");
    command
        .add_option("--screenshot", options.screenshot,
                    "save the last picture the program showed (grey blended) to FILE, "
                    ".png or .pgm")
        ->type_name("FILE")
        ->group("Run options");
    command
        .add_option("--dump-memory", options.dump_memory,
                    "save the 1 MiB of device memory at the end of the run to FILE")
        ->type_name("FILE")
        ->group("Run options");
    command
        .add_option("--seed", options.seed,
                    "the three bytes B0,B1,B2 the seed ports return (default: new each run)")
        ->type_name("B0,B1,B2")
        ->group("Run options");
    command
        .add_option("--tick-hz", options.tick_hz, "the system timer's rate in Hz (default 18.2065)")
        ->type_name("N")
        ->group("Run options");
    command
        .add_option("--record-keys", options.record_keys,
                    "write the keys of this interactive session (window or terminal) to FILE "
                    "in virtual time, in the syntax of --keys, the whole session with its "
                    "restarts (F5, F8, --watch): with the same --seed, --keys @FILE plays the "
                    "session again")
        ->type_name("FILE")
        ->group("Run options");
    command
        .add_option("--gif", options.gif,
                    "record the run as an animated GIF: the picture as the eye sees it (grey "
                    "blended), a frame at each change, shown for the virtual time it lasted "
                    "(F9 records one in a window or the terminal)")
        ->type_name("FILE")
        ->group("Run options");
    command
        .add_option("--gif-scale", options.gif_scale, "pixels per LCD pixel in the GIF (default 2)")
        ->type_name("N")
        ->group("Run options");
    command
        .add_flag("--warn", options.warn,
                  "report on standard error, once each with file and line, the bad arguments "
                  "script functions silently absorb (a wrong count, a value that is not a "
                  "number, a page, slot or index out of range); the run stays the same")
        ->group("Run options");
    command
        .add_flag("--debug", options.debug,
                  "run under the debugger: F6 pauses at the next instruction, an error stops "
                  "at its line before the device reports it; while stopped: c continue, n step "
                  "over, s step in, o step out, Up/Down frame, b breakpoint, m memory in hex, "
                  "p LCD pictures, x tables, g globals (headless: each stop is written to "
                  "standard error)")
        ->group("Run options");
    // The target is a vector, so a repeated option adds a text instead of replacing the one
    // before.
    command
        .add_option("--break", options.breaks,
                    "stop on the source line (repeatable; implies --debug); with :EXPR only "
                    "when the Lua expression holds there, e.g. game.lua:12:lives < 2")
        ->type_name("FILE:LINE[:EXPR]")
        ->group("Run options");
}

Expected<interpreter::debug::Breakpoint> parse_breakpoint(const std::string& text) {
    // The line is the first part after a colon that is all digits.
    for (size_t colon = text.find(':'); colon != std::string::npos;
         colon = text.find(':', colon + 1)) {
        // When no further colon follows, find returns npos and min makes it the end of the text,
        // so the last part is cut like the others.
        const size_t end = std::min(text.find(':', colon + 1), text.size());
        const std::string digits = text.substr(colon + 1, end - colon - 1);
        // Six digits at most keep the number within 999999, so std::stoi below cannot throw for
        // its range. A colon at position 0 would leave the file name empty.
        if (colon == 0 || digits.empty() || digits.size() > 6 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        interpreter::debug::Breakpoint b;
        b.file = text.substr(0, colon);
        b.line = std::stoi(digits);
        // The rest is taken whole, with its own colons: "game.lua:12:s:len() > 0" gives the
        // condition "s:len() > 0".
        if (end < text.size()) b.condition = text.substr(end + 1);
        if (b.line > 0) return b;
    }
    return usage_fault("--break: \"" + text + "\" is not FILE:LINE or FILE:LINE:EXPR");
}

// Takes each byte in decimal or, after 0x, in hexadecimal: "0x1F,7,255" gives 31, 7 and 255. A
// leading zero alone does not change the base, so "010" is ten.
Expected<std::array<uint8_t, 3>> parse_seed(const std::string& text) {
    const std::vector<std::string_view> parts = split(text, ',');
    const Fault bad =
        usage_fault("--seed: \"" + text + "\" is not three bytes B0,B1,B2 (each 0..255)");
    if (parts.size() != 3) return bad;
    std::array<uint8_t, 3> seed{};
    for (size_t i = 0; i < 3; ++i) {
        const std::string_view p = trim(parts[i]);
        unsigned value = 0;
        int base = 10;
        std::string_view digits = p;
        // std::from_chars knows no 0x prefix, so it is cut off here. A bare "0x" is too short for
        // this branch, stays decimal and fails below, because the number ends at the x.
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
            base = 16;
            digits.remove_prefix(2);
        }
        // from_chars stops at the first character that does not fit and still reports success,
        // hence the test of `end', which refuses "12a". A minus sign is an error for an unsigned
        // value, and 256 converts well but is caught by the limit of 255.
        const auto [end, error] =
            std::from_chars(digits.data(), digits.data() + digits.size(), value, base);
        if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size() ||
            value > 255)
            return bad;
        seed[i] = uint8_t(value);
    }
    return seed;
}

// Stops at the first fault, so with several bad options the order of the tests decides which one
// the user hears of.
Expected<CheckedRunOptions> check_run_options(const RunOptions& options) {
    CheckedRunOptions checked;
    // An option left out matches none of the three, and checked.display stays without a value.
    if (options.display == "window") checked.display = DisplayKind::Window;
    if (options.display == "terminal") checked.display = DisplayKind::Terminal;
    if (options.display == "none") checked.display = DisplayKind::None;
    std::string key_text = options.keys;
    if (!key_text.empty() && key_text[0] == '@') {
        // --keys @FILE: the events are the file's, as --record-keys writes them.
        auto bytes =
            read_host_file(key_text.substr(1), MAX_KEY_SCRIPT_BYTES, "a key script can be");
        if (!bytes) return bytes.fault();
        key_text.assign(bytes->begin(), bytes->end());
    }
    // This runs without --keys too, on an empty text, so the parser has to accept one.
    auto keys = parse_key_timeline(key_text);
    if (!keys) return keys.fault();
    checked.keys = std::move(*keys);
    // The sign is tested before the cast below: as an unsigned number -1 would be huge and be
    // reported as over the upper limit. 0 passes both tests and means no limit.
    if (options.timeout_ms < 0)
        return usage_fault("--timeout: the value must be positive (milliseconds of virtual time)");
    if (uint64_t(options.timeout_ms) > MAX_TIMEOUT_MS)
        return usage_fault("--timeout: at most " + std::to_string(MAX_TIMEOUT_MS) + " ms");
    checked.timeout_ms = options.timeout_ms;
    if (!options.screenshot.empty() && !picture_format_for(options.screenshot))
        return usage_fault("--screenshot: \"" + options.screenshot + "\" must end in .png or .pgm");
    checked.screenshot = options.screenshot;
    checked.dump_memory = options.dump_memory;
    // An output that cannot be written is found out now, not after a long run.
    const std::string* const outputs[] = {&checked.screenshot, &checked.dump_memory,
                                          &options.record_keys, &options.gif};
    // An empty path means that output was not asked for. The list mixes fields of `checked' and
    // `options'; a new output option has to be added to it to be tested before the run.
    for (const std::string* output : outputs) {
        if (output->empty()) continue;
        if (const Outcome can = check_output_path(*output); !can) return can.fault();
    }
    // Without --seed the optional stays empty, which keeps "not given" apart from a seed of 0,0,0.
    if (!options.seed.empty()) {
        auto seed = parse_seed(options.seed);
        if (!seed) return seed.fault();
        checked.seed = *seed;
    }
    // -1 stands for "not given", so typing --tick-hz -1 is the same as leaving it out.
    // checked.tick_hz then stays 0, a value no accepted rate can have.
    if (options.tick_hz != -1) {
        // Written as a negated range so that NaN is refused too: each comparison with NaN is
        // false, which makes the whole condition true.
        if (!(options.tick_hz > 0 && options.tick_hz <= MAX_TICK_HZ))
            return usage_fault("--tick-hz: the timer rate must be above 0 and at most 10000 Hz");
        checked.tick_hz = options.tick_hz;
    }
    checked.warn = options.warn;
    checked.record_keys = options.record_keys;
    // The text names 8 itself, so it has to follow GifRecording::MAX_SCALE.
    if (options.gif_scale < 1 || options.gif_scale > GifRecording::MAX_SCALE)
        return usage_fault("--gif-scale: a whole number 1..8");
    checked.gif = options.gif;
    checked.gif_scale = options.gif_scale;
    // One bad breakpoint refuses the whole run; the good ones keep the order they were given in.
    for (const std::string& text : options.breaks) {
        auto breakpoint = parse_breakpoint(text);
        if (!breakpoint) return breakpoint.fault();
        checked.breakpoints.push_back(std::move(*breakpoint));
    }
    checked.debug = options.debug || !checked.breakpoints.empty();
    return checked;
}

}  // namespace app
