/*
 * Paints lines of text into a small RGB picture of fixed size. draw_status_bar() fills the
 * background, then looks up each character with glyph_rows() and sets only the lit pixels. Lines
 * and characters beyond the bar's size are cut off.
 */
#include "app/frontend/status_bar.h"

#include <array>
#include <cctype>
#include <optional>

#include "devlib/font.h"

namespace app {

namespace {

constexpr std::array<uint8_t, 3> BAR_RGB{24, 26, 30};
constexpr std::array<uint8_t, 3> TEXT_RGB{210, 214, 200};
constexpr int MARGIN = 2;
constexpr int LINE_PITCH = 7;

// The glyph's five rows, bit 3 the leftmost pixel; none for a blank.
std::optional<uint32_t> glyph_rows(char c) {
    const char up = char(std::toupper(static_cast<unsigned char>(c)));
    if (up >= char(devlib::FONT_FIRST_CODE) && up <= char(devlib::FONT_LAST_CODE)) {
        const int glyph = up - devlib::FONT_FIRST_CODE;
        // Consecutive codes step through the first index; the second goes up by one after every
        // FONT_SHEET_ROWS glyphs.
        return devlib::FONT_SHEET[glyph % devlib::FONT_SHEET_ROWS][glyph / devlib::FONT_SHEET_ROWS]
            .rows;
    }
    switch (c) {
        case '%':
            return 0x92490;
        case '!':
            return 0x44404;
        case '_':
            return 0x0000F;
        default:
            return std::nullopt;
    }
}

}  // namespace

StatusBarPicture draw_status_bar(const std::vector<std::string>& lines) {
    StatusBarPicture bar;
    for (size_t i = 0; i < bar.rgb.size(); i += 3)
        for (int k = 0; k < 3; ++k) bar.rgb[i + size_t(k)] = BAR_RGB[size_t(k)];
    for (size_t line = 0; line < lines.size() && line < size_t(StatusBarPicture::LINES); ++line) {
        const int top = 1 + int(line) * LINE_PITCH + 1;
        const std::string& text = lines[line];
        for (size_t n = 0; n < text.size() && n < size_t(StatusBarPicture::COLUMNS); ++n) {
            const auto rows = glyph_rows(text[n]);
            if (!rows) continue;
            const int left = MARGIN + int(n) * devlib::FONT_CELL_WIDTH;
            for (int r = 0; r < devlib::FONT_ROWS; ++r) {
                // The top row sits in the highest four bits. For '_', 0x0000F, only the last row,
                // shifted by 0, gives 0xF: four lit pixels.
                const uint32_t bits = (*rows >> (4 * (devlib::FONT_ROWS - 1 - r))) & 0xF;
                for (int x = 0; x < 4; ++x) {
                    if (!(bits & (0x8u >> x))) continue;
                    const size_t at = size_t(((top + r) * StatusBarPicture::WIDTH + left + x) * 3);
                    for (int k = 0; k < 3; ++k) bar.rgb[at + size_t(k)] = TEXT_RGB[size_t(k)];
                }
            }
        }
    }
    return bar;
}

}  // namespace app
