#pragma once
// A word for the user when the launcher could not make its work file because the
// store is full: the launcher itself only says that the work file is not in its place.

#include <optional>
#include <string>

#include "platform/machine/machine.h"

namespace app {

// The line to add (without "nimbaro: "), when the store as the launcher left it has no
// work file and too little room for one; nothing otherwise.
std::optional<std::string> store_full_note(platform::Machine& machine);

}  // namespace app
