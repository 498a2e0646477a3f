/*
 * Turns a script or a store image into a static web folder. export_script and export_store check
 * their input and yield a WebExport; write_web_folder combines it with the player's files. On the
 * way, fill_page_template puts the title and the start settings into the player's page, escaped
 * for HTML and for JSON. Faults travel back as values, and the folder's files are written only
 * after the inputs have been read and the target names checked.
 */
#include "app/export/web_export.h"

#include <filesystem>

#include "app/keys/text_util.h"
#include "app/run/host_files.h"
#include "app/run/script_source.h"
#include "app/store/store_session.h"
#include "launcher/launcher_map.h"
#include "launcher/store_editor.h"
#include "platform/machine/machine.h"
#include "platform/store/store_image.h"

namespace app {

namespace {

namespace fs = std::filesystem;

// A file name that needs no quoting in a URL, in HTML or in JSON.
std::string safe_file_stem(std::string_view text) {
    // Works byte by byte on the lower-cased text: "My App" becomes my_app, and a character of
    // several bytes may turn into several underscores. Different names can give the same stem.
    std::string stem;
    for (const char c : to_lower(text))
        stem += (std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_') ? c : '_';
    return stem.empty() ? std::string("device") : stem;
}

// Only the length is checked, in bytes; the characters are free, which is why names are escaped or
// reduced before they reach the page or a file name.
Outcome check_script_name(const std::string& name) {
    if (name.empty() || name.size() > 8)
        return usage_fault("--name: \"" + name + "\" must be 1 to 8 characters");
    return done();
}

std::string html_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// A JSON string that cannot end the script element it stands in: <, > and & are escaped
// too.
std::string json_string(std::string_view text) {
    static constexpr char HEX[] = "0123456789abcdef";
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || c == '<' || c == '>' || c == '&' || u == 0x7F) {
            // The value is below 0x80 here, so two zeros and two hex digits hold it: '<' is 0x3C
            // and ends in 003c.
            out += "\\u00";
            out += HEX[u >> 4];
            out += HEX[u & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// A missing marker and a repeated one both fail and leave text unchanged. The count is taken
// before the replacement, so a marker inside value does not matter to this call.
Outcome replace_once(std::string& text, std::string_view marker, const std::string& value) {
    const size_t at = text.find(marker);
    if (at == std::string::npos || text.find(marker, at + 1) != std::string::npos)
        return Fault{EXIT_FAILURE_STATUS,
                     "the page template must hold " + std::string(marker) + " once"};
    text.replace(at, marker.size(), value);
    return done();
}

// An existing name in the output folder may only be a regular file we replace.
Outcome check_replaceable(const fs::path& path) {
    // symlink_status looks at the link itself, so a symbolic link is refused even when it leads to
    // a regular file. A status that cannot be read has neither accepted type and is refused too.
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    if (status.type() == fs::file_type::not_found) return done();
    if (status.type() != fs::file_type::regular)
        return file_fault(path.string(), "exists and is not a regular file; not replaced");
    return done();
}

Expected<std::vector<uint8_t>> read_player_file(const fs::path& folder, const char* name) {
    const fs::path path = folder / name;
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return file_fault(path.string(),
                          "no web player file here (build the player with \"make web\", or "
                          "give --player FOLDER)");
    return read_host_file(path.string());
}

}  // namespace

Expected<WebExport> export_script(const std::string& path, const std::string& name) {
    if (const Outcome ok = check_script_name(name); !ok) return ok.fault();
    auto chunk = script_chunk(path);
    if (!chunk) return chunk.fault();
    platform::MachineSettings settings;
    settings.console_sink = [](std::string_view) {};
    platform::Machine machine(settings);
    launcher::StoreEditor editor(machine);
    const int16_t result = editor.put(launcher::STORE_FILE_AREA, name, *chunk);
    if (result != launcher::STORE_OK)
        return file_fault(path, "cannot store " + name + ": " + store_change_fault(result));
    WebExport what;
    // Captured after the put, so the image holds the script.
    what.store_image = platform::encode_store_image(machine.store().capture());
    what.store_file = safe_file_stem(name) + ".store";
    what.script = name;
    what.title = name + " - nimbaro";
    return what;
}

Expected<WebExport> export_store(const std::string& path, const std::string& name) {
    std::error_code error;
    if (!fs::is_regular_file(path, error)) return file_fault(path, "no such store image");
    auto store = StoreSession::open(path, StoreUse::Read);
    if (!store) return store.fault();
    WebExport what;
    // An empty name skips the lookup and leaves what.script empty, which stands for the launcher's
    // menu.
    if (!name.empty()) {
        if (const Outcome ok = check_script_name(name); !ok) return ok.fault();
        if (!(*store)->editor().read(launcher::STORE_FILE_AREA, name))
            return file_fault(path, "no script " + name + " in the file area");
        what.script = name;
    }
    // read_store_image reports a bad image by an exception, while callers here expect a fault, so
    // it is converted.
    try {
        what.store_image = platform::encode_store_image(platform::read_store_image(path));
    } catch (const platform::StoreImageError& e) {
        return Fault{EXIT_FAILURE_STATUS, e.what()};
    }
    // The copy is named after the image's file, not after the script: Games.img becomes
    // games.store.
    what.store_file = safe_file_stem(fs::path(path).stem().string()) + ".store";
    what.title = name.empty() ? std::string("nimbaro") : name + " - nimbaro";
    return what;
}

Expected<std::string> fill_page_template(const std::string& page_template, const WebExport& what) {
    std::string page = page_template;
    // For a script ABC exported by export_script this reads {"store": "abc.store", "script":
    // "ABC", "title": "ABC - nimbaro"}.
    const std::string config = "{\"store\": " + json_string(what.store_file) +
                               ", \"script\": " + json_string(what.script) +
                               ", \"title\": " + json_string(what.title) + "}";
    // The title goes in first: a {{TITLE}} inside the config values would otherwise count as a
    // second marker.
    if (const Outcome ok = replace_once(page, "{{TITLE}}", html_text(what.title)); !ok)
        return ok.fault();
    if (const Outcome ok = replace_once(page, "{{CONFIG}}", config); !ok) return ok.fault();
    return page;
}

std::string default_player_folder() {
#ifdef NIMBARO_WEB_PLAYER
    return NIMBARO_WEB_PLAYER;
#else
    return "web-player";
#endif
}

Outcome write_web_folder(const std::string& folder, const std::string& player_folder,
                         const WebExport& what) {
    const fs::path out(folder);
    std::error_code error;
    const fs::file_status status = fs::symlink_status(out, error);
    if (status.type() == fs::file_type::not_found) {
        fs::create_directories(out, error);
        if (error) return file_fault(folder, "cannot make the folder: " + error.message());
    } else if (status.type() != fs::file_type::directory) {
        return file_fault(folder, "is not a folder (a symbolic link is not followed)");
    } else if (!fs::is_empty(out, error) && !fs::exists(out / PLAYER_SCRIPT, error)) {
        return file_fault(folder, "is neither empty nor an earlier web export; not written into");
    }

    // The player's files are read and the page is made before the first file is written, so a
    // missing player file or a bad template leaves an earlier export as it was.
    const fs::path player(player_folder);
    auto script = read_player_file(player, PLAYER_SCRIPT);
    if (!script) return script.fault();
    auto wasm = read_player_file(player, PLAYER_WASM);
    if (!wasm) return wasm.fault();
    auto page_template = read_player_file(player, PAGE_FILE);
    if (!page_template) return page_template.fault();
    auto page = fill_page_template(std::string(page_template->begin(), page_template->end()), what);
    if (!page) return file_fault((player / PAGE_FILE).string(), page.fault().message);

    // files below holds pointers, so these bytes need a name that lives until the last write.
    const std::vector<uint8_t> page_bytes(page->begin(), page->end());
    const std::pair<const char*, const std::vector<uint8_t>*> files[] = {
        {PLAYER_SCRIPT, &*script},
        {PLAYER_WASM, &*wasm},
        {PAGE_FILE, &page_bytes},
        {what.store_file.c_str(), &what.store_image},
    };
    // A separate pass before the writing: one unsuitable name stops the export while the old files
    // are still untouched. The .tmp names are held to the same rule.
    for (const auto& [name, bytes] : files) {
        if (const Outcome ok = check_replaceable(out / name); !ok) return ok;
        if (const Outcome ok = check_replaceable(out / (std::string(name) + ".tmp")); !ok)
            return ok;
    }
    // The player script goes first. If a later write fails, the folder is left partly updated but
    // still holds the file that lets the next export write into it.
    for (const auto& [name, bytes] : files)
        if (const Outcome ok = write_host_file((out / name).string(), *bytes); !ok) return ok;
    return done();
}

}  // namespace app
