#pragma once
// The README's picture of a window with its status bar, for nimbaro-docgen.

#include <string>

namespace app {

// 0 when OUT was written; else 1, with the reason on standard error.
int make_window_picture(const std::string& lcd_path, const std::string& stats_path,
                        const std::string& out_path);

}  // namespace app
