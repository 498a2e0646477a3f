#pragma once
// The user's own store: $XDG_DATA_HOME/nimbaro/store.nimbaro, made from the bundled demo
// store the first time it is needed, so saves and pictures persist between sessions.

#include <string>

#include "app/cli/fault.h"

namespace app {

// The demo store this nimbaro was built with (NIMBARO_DEMO_STORE at build time, or
// beside the executable).
std::string demo_store_path();

// The path of the user's store, made first when it does not exist yet.
Expected<std::string> ensure_default_store();

}  // namespace app
