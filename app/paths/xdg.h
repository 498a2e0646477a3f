#pragma once
// Where nimbaro keeps the user's files: the key map under the XDG config folder, the
// default store under the XDG data folder ($XDG_CONFIG_HOME or ~/.config, and
// $XDG_DATA_HOME or ~/.local/share, each with a "nimbaro" folder).

#include <string>

namespace app {

// Empty when neither the XDG variable nor HOME is set.
std::string config_folder();
std::string data_folder();

std::string key_map_path();        // config_folder()/keys.conf
std::string default_store_path();  // data_folder()/store.nimbaro

}  // namespace app
