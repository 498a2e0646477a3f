#pragma once
// nimbaro web: a static folder that plays the device in a browser. It holds the page
// (index.html, made from the player's template with the title and what to start), the
// player (nimbaro.js and nimbaro.wasm, the machine built for the web) and the store image
// the page boots. Nothing in it needs a server beyond one that serves files.

#include <optional>
#include <string>
#include <vector>

#include "app/cli/fault.h"

namespace app {

// The player's files, as the web build leaves them.
constexpr const char* PLAYER_SCRIPT = "nimbaro.js";
constexpr const char* PLAYER_WASM = "nimbaro.wasm";
constexpr const char* PAGE_FILE = "index.html";
// Longer titles are refused: a page title, not a text.
constexpr size_t MAX_TITLE_BYTES = 120;

struct WebExport {
    std::vector<uint8_t> store_image;  // checked, as the page boots it
    std::string store_file;            // its name in the folder
    std::string script;                // the script to start; empty: the launcher's menu
    std::string title;
};

// A script (Lua source or a chunk) alone in a fresh store, started the way nimbaro run
// starts it.
Expected<WebExport> export_script(const std::string& path, const std::string& name);
// A store image, booted into the launcher's menu, or straight into its script `name`
// of the file area when one is given.
Expected<WebExport> export_store(const std::string& path, const std::string& name);

// The page: the template with its title and its start settings filled in. The template
// holds {{TITLE}} (HTML text) and {{CONFIG}} (inside a JSON script element) once each.
Expected<std::string> fill_page_template(const std::string& page_template, const WebExport& what);

// Where the player is looked for when no --player is given: the web build of this
// checkout.
std::string default_player_folder();

// Writes the folder: made when missing; an existing one must be empty or an earlier
// export (it holds nimbaro.js), and no name written may be anything but a regular file.
Outcome write_web_folder(const std::string& folder, const std::string& player_folder,
                         const WebExport& what);

}  // namespace app
