#pragma once
// The DOS console. It draws text at the BIOS cursor onto the mono page the LCD shows in
// mono mode (screen page 0, SCREEN_LINEAR) with the 8 x 8 system font, 16 columns by 8
// lines, keeps the
// cursor bytes of the BIOS data area current, and copies every byte it prints, as it
// is, to the host (standard output by default).
//   CR: column 0.  LF: next line.  BS: one column back.  Past column 15: wrap.
//   Past line 7: the page scrolls up by one text line.

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/layout/screen.h"
#include "platform/memory/memory.h"

namespace platform {

constexpr int CONSOLE_COLUMNS = SCREEN_WIDTH / 8;
constexpr int CONSOLE_LINES = SCREEN_HEIGHT / 8;

using ConsoleSink = std::function<void(std::string_view bytes)>;

class Console {
  public:
    Console(Memory& memory, ConsoleSink sink) : memory_(memory), sink_(std::move(sink)) {}

    void write(std::span<const uint8_t> bytes);
    void write(std::string_view text) {
        write(std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    }
    void set_sink(ConsoleSink sink) { sink_ = std::move(sink); }

  private:
    void put(uint8_t c, int& column, int& line);
    void draw_glyph(int column, int line, uint8_t c);
    void scroll_up();
    void new_line(int& line);

    Memory& memory_;
    ConsoleSink sink_;
    uint8_t* screen_ = nullptr;  // the mono page, writable for the write in progress
};

}  // namespace platform
