#pragma once
// Small text helpers for the parsers of the command line and the config file.

#include <string>
#include <string_view>
#include <vector>

namespace app {

std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);
std::string_view trim(std::string_view text);
// Splits at every separator; the pieces are not trimmed.
std::vector<std::string_view> split(std::string_view text, char separator);
// Splits at runs of blanks; no empty pieces.
std::vector<std::string_view> words(std::string_view text);

}  // namespace app
