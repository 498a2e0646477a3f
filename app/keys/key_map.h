#pragma once
// Host keys onto the device: which key of the host's keyboard presses which key of the
// matrix, and which host keys drive the front end itself (screenshot, fast-forward,
// pause). Front ends name host keys with the canonical names below; the terminal and the
// window translate their own key codes to them.
//
// Host key names: a printable character stands for itself (letters in lower case, so
// "a" and "A" are one key); the other keys are Enter, Backspace, Escape, Tab, Space, Up,
// Down, Left, Right, Home, End, PageUp, PageDown, Insert, Delete, Pause, F1..F12, and
// Hash for "#" (which starts comments in the config file).
//
// Config file ($XDG_CONFIG_HOME/nimbaro/keys.conf), one binding a line:
//   HOSTKEY  BINDING      # a comment
// BINDING is a device key (0..9, CONFIRM, DEL, ESC, UP, DOWN, F1, K1..K50, COLUMN:ROW),
// one of the actions screenshot, fast-forward, pause, debug-pause (F6 under --debug), or
// none (the host key does nothing). A line "clear" drops every binding made so far,
// defaults included. Names are case-insensitive; a line starting with "#" is a comment.

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/fault.h"
#include "app/keys/device_keys.h"

namespace app {

// Restart: the running script from its start; Reset: the device back to its first
// program (the launcher in boot).
enum class KeyAction { Device, Screenshot, FastForward, Pause, Restart, Reset, Gif, DebugPause };

struct KeyBinding {
    KeyAction action = KeyAction::Device;
    MatrixKey key{};  // for KeyAction::Device
    bool operator==(const KeyBinding&) const = default;
};

class KeyMap {
  public:
    std::optional<KeyBinding> lookup(std::string_view host_key) const;
    void bind(std::string_view host_key, KeyBinding binding);
    void unbind(std::string_view host_key);
    void clear() { bindings_.clear(); }
    const std::map<std::string, KeyBinding>& bindings() const { return bindings_; }

  private:
    std::map<std::string, KeyBinding> bindings_;  // by canonical host key name
};

// The canonical name of a host key as a user or a front end writes it, or empty when
// no host key has that name.
std::optional<std::string> canonical_host_key(std::string_view name);

KeyMap default_key_map();

// Applies a config file's text to a map; a bad line gives "FILE:LINE: what is wrong".
Outcome apply_key_config(KeyMap& map, std::string_view text, const std::string& file_name);

// The default map with the user's config file applied, when there is one.
Expected<KeyMap> load_key_map(const std::string& config_path);

}  // namespace app
