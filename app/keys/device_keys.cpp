/*
 * Turns a key's text into a matrix position, trying role names first, then K numbers, then
 * column:row. Matching is done on an upper-case copy, so letter case does not matter.
 */
#include "app/keys/device_keys.h"

#include <charconv>

#include "app/keys/text_util.h"

namespace app {

namespace {
std::optional<int> parse_small_number(std::string_view text, int max) {
    if (text.empty() || text.size() > 3) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be digits: "12x" stops early and is refused. from_chars takes a minus
    // sign, hence the test for negatives.
    if (error != std::errc{} || end != text.data() + text.size() || value < 0 || value > max)
        return std::nullopt;
    return value;
}
}  // namespace

std::optional<MatrixKey> parse_device_key(std::string_view text) {
    const std::string upper = to_upper(text);
    for (const NamedKey& named : NAMED_KEYS)
        if (upper == named.name) return named.key;
    // Text that starts with K and goes on is settled here: K0 or K51 is empty, not tried as a
    // position.
    if (upper.size() >= 2 && upper[0] == 'K') {
        const auto k = parse_small_number(std::string_view(upper).substr(1), NUMBERED_KEY_COUNT);
        if (k && *k >= 1) return numbered_key(*k);
        return std::nullopt;
    }
    const size_t colon = upper.find(':');
    if (colon != std::string::npos) {
        const auto column =
            parse_small_number(std::string_view(upper).substr(0, colon), MATRIX_COLUMNS - 1);
        const auto row =
            parse_small_number(std::string_view(upper).substr(colon + 1), MATRIX_ROWS - 1);
        // Both parts were held to the matrix size, so the casts lose nothing: "3:2" is column 3,
        // row 2.
        if (column && row) return MatrixKey{uint8_t(*column), uint8_t(*row)};
    }
    return std::nullopt;
}

}  // namespace app
