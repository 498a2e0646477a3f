#pragma once
// The three save slots as JSON, for scripts and tools around a store:
//   {"1": [256 numbers], "2": [...], "3": null}
// A slot that does not exist is null. Numbers are written in the shortest form that
// reads back as the same float; the values a float may hold that JSON has no number for
// are the strings "nan", "inf" and "-inf".

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/fault.h"

namespace app {

using SaveSlots = std::array<std::optional<std::vector<float>>, 3>;

std::string saves_to_json(const SaveSlots& slots);
// Slots absent from the text (or null) stay absent; each one given must hold exactly 256
// numbers. The fault says where the text is wrong.
Expected<SaveSlots> saves_from_json(std::string_view text);

}  // namespace app
