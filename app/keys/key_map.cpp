/*
 * Builds the table from host keys to device keys and front end actions. load_key_map starts from
 * the built-in defaults and applies the user's config text line by line on top, so later lines
 * override earlier ones. Host key names pass through canonical_host_key both when a binding is
 * stored and when it is looked up; that shared spelling is what makes the two meet. Binding words
 * go through parse_binding, for the defaults as for the config.
 */
#include "app/keys/key_map.h"

#include <array>
#include <cerrno>

#include "app/keys/text_util.h"
#include "platform/host/host_file.h"

namespace app {

namespace {

// A key map is a few hundred short lines at most.
constexpr uint64_t MAX_KEY_MAP_BYTES = 1u << 20;

// Named host keys, by the spelling front ends and documentation use.
constexpr std::array<std::string_view, 16> NAMED_HOST_KEYS{
    "Enter", "Backspace", "Escape", "Tab",    "Space",    "Up",     "Down",   "Left",
    "Right", "Home",      "End",    "PageUp", "PageDown", "Insert", "Delete", "Pause",
};

// Both sides are text in the spelling the config file takes. Several host keys may share a device
// key, as "4" and "Left" do.
struct DefaultBinding {
    std::string_view host_key;
    std::string_view device_key;
};

// Every numbered key has a host key: the role keys where the device names a role,
// letters and punctuation for the rest (the letters follow the numbered order).
// clang-format off
constexpr std::array<DefaultBinding, 59> DEFAULT_BINDINGS{{
    {"0", "0"}, {"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"},
    {"5", "5"}, {"6", "6"}, {"7", "7"}, {"8", "8"}, {"9", "9"},
    {"Enter", "CONFIRM"}, {"Backspace", "DEL"}, {"Escape", "ESC"},
    {"Up", "UP"}, {"Down", "DOWN"}, {"F1", "F1"},
    {"Left", "4"}, {"Right", "6"},
    {".", "K2"}, {",", "K3"}, {"-", "K4"}, {"+", "K9"}, {"*", "K10"},
    {"/", "K14"}, {"=", "K15"}, {"Space", "K20"},
    {"a", "K21"}, {"b", "K22"}, {"c", "K23"}, {"d", "K24"}, {"e", "K25"},
    {"f", "K26"}, {"g", "K27"}, {"h", "K28"}, {"i", "K29"}, {"j", "K30"},
    {"k", "K31"}, {"l", "K32"}, {"m", "K33"}, {"n", "K34"}, {"o", "K35"},
    {"p", "K37"}, {"q", "K40"},
    {"r", "K41"}, {"s", "K42"}, {"t", "K43"}, {"u", "K44"},
    {"v", "K46"}, {"w", "K47"}, {"x", "K48"}, {"y", "K49"}, {"z", "K50"},
    {"F12", "screenshot"}, {"F11", "fast-forward"}, {"F10", "pause"},
    {"F5", "restart"}, {"F8", "reset"}, {"F9", "gif"}, {"F6", "debug-pause"},
}};
// clang-format on

std::optional<KeyBinding> parse_binding(std::string_view text) {
    // Action words are tried before device keys, so a device key given the name of an action could
    // not be bound. "none" is not known here; apply_key_config handles it.
    const std::string lower = to_lower(text);
    if (lower == "screenshot") return KeyBinding{KeyAction::Screenshot, {}};
    if (lower == "fast-forward") return KeyBinding{KeyAction::FastForward, {}};
    if (lower == "pause") return KeyBinding{KeyAction::Pause, {}};
    if (lower == "restart") return KeyBinding{KeyAction::Restart, {}};
    if (lower == "reset") return KeyBinding{KeyAction::Reset, {}};
    if (lower == "gif") return KeyBinding{KeyAction::Gif, {}};
    if (lower == "debug-pause") return KeyBinding{KeyAction::DebugPause, {}};
    if (const auto key = parse_device_key(text)) return KeyBinding{KeyAction::Device, *key};
    return std::nullopt;
}

}  // namespace

std::optional<std::string> canonical_host_key(std::string_view name) {
    // One character stands for itself if it is printable ASCII. The blank is refused because its
    // name is Space, and bytes from 0x7F up have no name.
    if (name.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(name[0]);
        if (c <= ' ' || c >= 0x7F) return std::nullopt;
        return to_lower(name);
    }
    const std::string lower = to_lower(name);
    for (std::string_view named : NAMED_HOST_KEYS)
        if (lower == to_lower(named)) return std::string(named);
    // Gives the same name as the character "#" itself, which a config line cannot spell because it
    // would start a comment.
    if (lower == "hash") return std::string("#");
    // The length limit keeps std::stoi to two digits. "f5" gives "F5"; "F05" is refused for its
    // leading zero and "F13" for its range, so each function key has one spelling.
    if (lower.size() >= 2 && lower.size() <= 3 && lower[0] == 'f') {
        const std::string digits = lower.substr(1);
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
            const int n = std::stoi(digits);
            if (n >= 1 && n <= 12 && digits[0] != '0') return "F" + digits;
        }
    }
    return std::nullopt;
}

// Unknown names and unbound keys both come back empty, so a caller cannot tell them apart.
std::optional<KeyBinding> KeyMap::lookup(std::string_view host_key) const {
    const auto name = canonical_host_key(host_key);
    if (!name) return std::nullopt;
    const auto it = bindings_.find(*name);
    if (it == bindings_.end()) return std::nullopt;
    return it->second;
}

// Replaces an earlier binding of the same key. A name that is no host key is ignored without a
// word, so callers that must report it check first.
void KeyMap::bind(std::string_view host_key, KeyBinding binding) {
    if (const auto name = canonical_host_key(host_key)) bindings_[*name] = binding;
}

void KeyMap::unbind(std::string_view host_key) {
    if (const auto name = canonical_host_key(host_key)) bindings_.erase(*name);
}

KeyMap default_key_map() {
    KeyMap map;
    // The result is dereferenced unchecked: each device_key in the table must be one parse_binding
    // accepts, or this is undefined behaviour.
    for (const DefaultBinding& d : DEFAULT_BINDINGS)
        map.bind(d.host_key, *parse_binding(d.device_key));
    return map;
}

// Changes the map as it goes: when a line fails, the lines before it have already taken effect,
// and the caller decides whether to keep the map.
Outcome apply_key_config(KeyMap& map, std::string_view text, const std::string& file_name) {
    int line_number = 0;
    for (std::string_view line : split(text, '\n')) {
        ++line_number;
        const auto fail = [&](const std::string& why) {
            return Fault{EXIT_FAILURE_STATUS,
                         file_name + ":" + std::to_string(line_number) + ": " + why};
        };
        std::vector<std::string_view> parts = words(line);
        // A comment runs from a word starting with "#" to the end of the line.
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i].front() == '#') {
                // "Enter CONFIRM # ok" is cut to two words here. A "#" inside a word does not
                // count, and a line that is all comment is left with none.
                parts.resize(i);
                break;
            }
        if (parts.empty()) continue;
        // Only a line of its own clears: with a second word, "clear" is taken as a host key and
        // refused.
        if (parts.size() == 1 && to_lower(parts[0]) == "clear") {
            map.clear();
            continue;
        }
        if (parts.size() != 2)
            return fail("expected a host key and a binding, as in \"Enter CONFIRM\"");
        // Checked here because bind and unbind would drop an unknown name silently, and the user
        // would not learn of the typing error.
        if (!canonical_host_key(parts[0]))
            return fail("unknown host key \"" + std::string(parts[0]) + "\"");
        // Removes the default too, so lookup finds nothing for this key.
        if (to_lower(parts[1]) == "none") {
            map.unbind(parts[0]);
            continue;
        }
        const auto binding = parse_binding(parts[1]);
        if (!binding)
            return fail("unknown binding \"" + std::string(parts[1]) +
                        "\" (a device key such as CONFIRM, K12 or 3:2; screenshot, "
                        "fast-forward, pause or none)");
        map.bind(parts[0], *binding);
    }
    return done();
}

Expected<KeyMap> load_key_map(const std::string& config_path) {
    KeyMap map = default_key_map();
    if (config_path.empty()) return map;
    const platform::HostRead file =
        platform::host_read_file(config_path, MAX_KEY_MAP_BYTES, "a key map can be");
    // No config file is the usual case: the defaults hold.
    if (file.os_error == ENOENT) return map;
    // Any other error is reported rather than passed over, so a config file that exists but cannot
    // be opened does not quietly give the defaults.
    if (file.os_error) return file_fault(config_path, "cannot open the key map: " + file.fault);
    if (!file.ok()) return file_fault(config_path, file.fault);
    const Outcome applied =
        apply_key_config(map, std::string(file.bytes.begin(), file.bytes.end()), config_path);
    // The half-changed map is local and is dropped with the fault.
    if (!applied) return applied.fault();
    return map;
}

}  // namespace app
