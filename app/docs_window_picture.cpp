// nimbaro-docgen window-picture LCD.png STATS OUT.png: the picture of a window for the
// README, drawn as the window draws it (the LCD tinted, the status bar below it at a
// scale of 4) from a run's screenshot and the summary --stats printed for it. The
// window's speed is that of real time.

#include "app/docs_window_picture.h"

#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>

#include "app/frontend/lcd_tint.h"
#include "app/frontend/status_bar.h"
#include "app/frontend/status_line.h"
#include "app/frontend/window_layout.h"
#include "app/image/grey_picture.h"
#include "app/image/lcd_picture_file.h"

namespace app {

namespace {

constexpr int SCALE = 4;

// The figures of a --stats summary.
bool figures_from_summary(const std::string& text, StatusFigures& f) {
    std::smatch m;
    if (!std::regex_search(
            text, m,
            std::regex(
                R"(memory  ([0-9.]+) KiB in use at the end, ([0-9.]+) KiB at most, of ([0-9]+) KiB)")))
        return false;
    f.memory_seen = true;
    f.memory_now = size_t(std::stod(m[1]) * 1024);
    f.memory_peak = size_t(std::stod(m[2]) * 1024);
    f.memory_limit_kb = unsigned(std::stoul(m[3]));
    if (!std::regex_search(text, m, std::regex(R"(store   ([0-9]+) bytes free)"))) return false;
    f.store_free = uint32_t(std::stoul(m[1]));
    if (!std::regex_search(text, m, std::regex(R"(cpu     ([0-9.]+) % busy)"))) return false;
    f.cpu_share = std::stod(m[1]) / 100;
    if (!std::regex_search(text, m, std::regex(R"(grey    ([0-9.]+) pictures a second)")))
        return false;
    f.grey_per_second = std::stod(m[1]);
    f.speed = 1.0;
    return true;
}

}  // namespace

int make_window_picture(const std::string& lcd_path, const std::string& stats_path,
                        const std::string& out_path) {
    const auto lcd = read_picture(lcd_path);
    if (!lcd || lcd->width != platform::LCD_WIDTH || lcd->height != platform::LCD_HEIGHT) {
        std::fprintf(stderr, "window-picture: %s is not a 128 x 64 screenshot\n", lcd_path.c_str());
        return 1;
    }
    std::ifstream in(stats_path);
    std::stringstream text;
    text << in.rdbuf();
    StatusFigures figures;
    if (!figures_from_summary(text.str(), figures)) {
        std::fprintf(stderr, "window-picture: %s holds no --stats summary\n", stats_path.c_str());
        return 1;
    }
    const int width = platform::LCD_WIDTH * SCALE;
    const int height = (platform::LCD_HEIGHT + STATUS_BAR_LCD_ROWS) * SCALE;
    const WindowLayout layout = window_layout(width, height);
    std::vector<uint8_t> rgb(size_t(width * height * 3));
    // The screenshot is what the eye saw: its luminance is the darkness at full contrast.
    for (int y = 0; y < layout.picture.height; ++y)
        for (int x = 0; x < layout.picture.width; ++x) {
            const uint8_t lum =
                lcd->luminance[size_t((y / SCALE) * platform::LCD_WIDTH + x / SCALE)];
            const auto tint = lcd_tint(uint8_t(255 - lum), 20);
            std::copy(tint.begin(), tint.end(),
                      rgb.begin() + ((y + layout.picture.y) * width + x) * 3);
        }
    const StatusBarPicture bar =
        draw_status_bar(status_lines(figures, StatusBarPicture::COLUMNS, StatusBarPicture::LINES));
    const int bar_scale = layout.bar.width / StatusBarPicture::WIDTH;
    for (int y = 0; y < layout.bar.height; ++y)
        for (int x = 0; x < layout.bar.width; ++x) {
            const size_t from =
                size_t(((y / bar_scale) * StatusBarPicture::WIDTH + x / bar_scale) * 3);
            std::copy_n(bar.rgb.begin() + long(from), 3,
                        rgb.begin() + ((y + layout.bar.y) * width + x + layout.bar.x) * 3);
        }
    std::string fault;
    if (!write_picture_file(out_path, encode_rgb_png(width, height, rgb), fault)) {
        std::fprintf(stderr, "window-picture: %s\n", fault.c_str());
        return 1;
    }
    return 0;
}

}  // namespace app
