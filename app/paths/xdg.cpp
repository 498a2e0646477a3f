/*
 * Builds the paths of the key map and the default store from the environment, read anew at each
 * call. xdg_folder picks the base folder, and its empty result is passed up to mean that there is
 * no place; no folder is created or looked for here.
 */
#include "app/paths/xdg.h"

#include <cstdlib>

namespace app {

namespace {
// The XDG rule: an absolute path in the variable, else the folder under HOME.
std::string xdg_folder(const char* variable, const char* under_home) {
    const char* value = std::getenv(variable);
    if (value && value[0] == '/') return std::string(value) + "/nimbaro";
    const char* home = std::getenv("HOME");
    if (home && home[0] != '\0') return std::string(home) + "/" + under_home + "/nimbaro";
    return {};
}
}  // namespace

std::string config_folder() {
    return xdg_folder("XDG_CONFIG_HOME", ".config");
}
std::string data_folder() {
    return xdg_folder("XDG_DATA_HOME", ".local/share");
}

std::string key_map_path() {
    const std::string folder = config_folder();
    // Joined to an empty folder, the name would become "/keys.conf", in the root folder.
    return folder.empty() ? std::string() : folder + "/keys.conf";
}

std::string default_store_path() {
    const std::string folder = data_folder();
    return folder.empty() ? std::string() : folder + "/store.nimbaro";
}

}  // namespace app
