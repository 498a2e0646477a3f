/*
 * Builds the text panel of a stopped run as a list of lines, keeping no state between calls.
 * debug_panel reads the PausedView part by part, from the heading and the stack down to the
 * prompt, while PanelChoices gives the selected frame and the optional parts to show. Variable,
 * stack and source lines are limited by cut(); hex rows and braille pictures come from their own
 * functions, which can be used without a stopped run.
 */
#include "app/debugger/debug_panel.h"

#include <cmath>
#include <cstdio>

namespace app {

using interpreter::debug::PausedView;
using interpreter::debug::StopEvent;
using interpreter::debug::Variable;

namespace {

// One decimal is kept: 1536 bytes give "1.5 KiB".
std::string kib(size_t bytes) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / 1024.0);
    return text;
}

// The limit counts bytes, not characters, so a line with UTF-8 text in it shows fewer than
// PANEL_WIDTH characters.
std::string cut(std::string line) {
    if (line.size() > PANEL_WIDTH) line.resize(PANEL_WIDTH);
    return line;
}

// An empty list still gets its line, "locals: none". With `expand', a table's fields are listed
// one level deep; tables inside it show just their value.
void add_variables(std::vector<std::string>& out, const char* title,
                   const std::vector<Variable>& vars, const PausedView& view, bool expand) {
    if (vars.empty()) {
        out.push_back(std::string(title) + ": none");
        return;
    }
    out.push_back(std::string(title) + ":");
    for (const Variable& v : vars) {
        out.push_back(cut("  " + v.name + " = " + v.value));
        if (!expand || v.reference == 0) continue;
        size_t shown = 0;
        for (const Variable& f : view.children(v.reference)) {
            // The ninth field becomes "..." and ends the list, so a table of exactly 8 fields
            // shows them without it.
            if (++shown > 8) {
                out.push_back("      ...");
                break;
            }
            out.push_back(cut("      " + f.name + " = " + f.value));
        }
    }
}

std::string number(float x) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", double(x));
    return text;
}

}  // namespace

std::vector<std::string> hex_lines(uint32_t linear, const std::vector<uint8_t>& bytes) {
    std::vector<std::string> out;
    for (size_t row = 0; row < bytes.size(); row += 16) {
        char text[16];
        // Addresses are kept to 20 bits and wrap: the row after FFFF8 is labelled 00008.
        std::snprintf(text, sizeof text, "%05X ", unsigned((linear + row) & 0xFFFFF));
        std::string line = text, chars;
        for (size_t i = row; i < row + 16 && i < bytes.size(); ++i) {
            std::snprintf(text, sizeof text, " %02X", unsigned(bytes[i]));
            line += text;
            // The text column shows printable ASCII, 32 to 126; other bytes become a dot, so
            // control characters never reach the display.
            chars += bytes[i] >= 32 && bytes[i] < 127 ? char(bytes[i]) : '.';
        }
        out.push_back(line + "  |" + chars + "|");
    }
    return out;
}

std::vector<std::string> braille_picture(const platform::LcdImage& image) {
    // Dot bits of a braille cell, by row (0..3) and column (0..1).
    static constexpr int BIT[4][2] = {{0, 3}, {1, 4}, {2, 5}, {6, 7}};
    std::vector<std::string> out;
    for (int y = 0; y < platform::LCD_HEIGHT; y += 4) {
        std::string line;
        for (int x = 0; x < platform::LCD_WIDTH; x += 2) {
            unsigned dots = 0;
            // The cell never reads past the picture because its height is a multiple of 4 and its
            // width a multiple of 2.
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 2; ++c)
                    if (image[size_t((y + r) * platform::LCD_WIDTH + x + c)] >= 128)
                        dots |= 1u << BIT[r][c];
            // Codes run from 0x2800 to 0x28FF, which take three bytes in UTF-8. With the top left
            // and bottom right pixels set, dots is 0x81, the code 0x2881 and the bytes E2 A2 81.
            const unsigned code = 0x2800 + dots;
            line += char(0xE0 | (code >> 12));
            line += char(0x80 | ((code >> 6) & 0x3F));
            line += char(0x80 | (code & 0x3F));
        }
        out.push_back(line);
    }
    return out;
}

std::vector<std::string> debug_panel(const StopEvent& event, const PausedView& view,
                                     const PanelChoices& choices) {
    std::vector<std::string> out;
    const auto figures = view.memory();
    out.push_back(cut("DEBUG stopped (" + std::string(stop_reason_name(event.reason)) + ") at " +
                      event.where.file + ":" + std::to_string(event.where.line) + "  instruction " +
                      std::to_string(event.instruction_count) + "  memory " +
                      kib(figures.bytes_in_use) + " (high " + kib(figures.high_water) + ") of " +
                      std::to_string(figures.limit_kb) + " KiB"));
    if (!event.message.empty()) out.push_back(cut("  " + event.message));
    out.push_back(
        "  c continue  n over  s in  o out  Up/Down frame  b break  m memory  p LCD  x tables  g "
        "globals");

    const auto stack = view.stack();
    out.push_back("stack:");
    // The eight innermost entries of the list at most; the line after the loop counts the rest, so
    // 11 frames end with "... 3 more".
    for (size_t i = 0; i < stack.size() && i < 8; ++i) {
        const auto& f = stack[i];
        out.push_back(cut(std::string(i == choices.frame ? "> " : "  ") + std::to_string(i) + " " +
                          f.function + "  " + f.where.file + ":" + std::to_string(f.where.line) +
                          (f.tail_call ? "  (tail call)" : "")));
    }
    if (stack.size() > 8) out.push_back("  ... " + std::to_string(stack.size() - 8) + " more");

    if (choices.frame < stack.size()) {
        const auto& where = stack[choices.frame].where;
        // The block is left out when the view has no source for the file or the frame has no line
        // number.
        if (const auto* lines = view.source(where.file); lines && where.line > 0) {
            out.push_back("source " + where.file + ":");
            const int first = std::max(1, where.line - 2);
            const int last = std::min(int(lines->size()), where.line + 2);
            for (int l = first; l <= last; ++l) {
                char num[16];
                std::snprintf(num, sizeof num, "%5d ", l);
                out.push_back(
                    cut(std::string(l == where.line ? ">" : " ") + num + (*lines)[size_t(l - 1)]));
            }
        }
    }
    add_variables(out, "locals", view.locals(choices.frame), view, choices.expand_tables);
    add_variables(out, "upvalues", view.upvalues(choices.frame), view, choices.expand_tables);
    // Globals are not expanded, whatever the choice for locals and upvalues.
    if (choices.show_globals) add_variables(out, "globals", view.globals(), view, false);

    const auto saves = view.save_slots();
    for (size_t s = 0; s < saves.size(); ++s) {
        std::string line = "save slot " + std::to_string(s + 1) + ": ";
        if (!saves[s]) {
            out.push_back(line + "none");
            continue;
        }
        size_t set = 0;
        std::string first;
        for (size_t i = 0; i < saves[s]->size(); ++i) {
            if ((*saves[s])[i] == 0) continue;
            // `set' counts every number that is not 0, but just the first six are written out.
            // With 5 in the first place and 2.5 in the tenth, the line reads "save slot 1: 2 of
            // 256 not 0 [1]=5 [10]=2.5".
            if (++set <= 6) first += " [" + std::to_string(i + 1) + "]=" + number((*saves[s])[i]);
        }
        out.push_back(cut(line + std::to_string(set) + " of 256 not 0" + first));
    }

    if (choices.memory_at) {
        out.push_back("memory:");
        // 128 bytes make eight rows, the same distance that PageUp and PageDown move in
        // KeyDebugger::key. Change both together.
        for (auto& l : hex_lines(*choices.memory_at, view.read_memory(*choices.memory_at, 128)))
            out.push_back(l);
    }
    if (choices.picture >= 0) {
        // `image' below refers into this local, so it has to live until the picture is drawn.
        const auto lcd = view.lcd();
        const bool frame = choices.picture < 2;
        // Choices 0 and 1 index the planes directly; from 2 on they are pages, so choice 5 is page
        // 3.
        const platform::LcdImage& image =
            frame ? lcd.planes[size_t(choices.picture)] : lcd.pages[size_t(choices.picture - 2)];
        out.push_back(frame ? "LCD frame " + std::to_string(choices.picture) +
                                  (lcd.grey ? " (grey mode)" : " (mono)")
                            : "screen page " + std::to_string(choices.picture - 2));
        // Not passed through cut(): a row is 64 characters but 192 bytes, and a cut at 100 bytes
        // would lose part of the picture.
        for (auto& l : braille_picture(image)) out.push_back(l);
    }
    if (!choices.message.empty()) out.push_back(cut(choices.message));
    if (!choices.prompt.empty()) out.push_back(cut(choices.prompt));
    return out;
}

}  // namespace app
