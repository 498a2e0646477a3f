#pragma once
// The name of the script the launcher has just handed over, read back from the hand-off
// record it wrote into screen page 1 (the chunk's address) and the store entry that
// holds the chunk. Only for the front end's title: programs never read it this way.

#include <optional>
#include <string>

#include "platform/memory/memory.h"

namespace app {

// Empty when page 1 holds no hand-off record or the name is not printable.
std::optional<std::string> handed_off_script(const platform::Memory& memory);

}  // namespace app
