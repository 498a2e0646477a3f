/*
 * Checks the table that turns host key names into device keys or app actions: first the built-in
 * defaults, then configuration text laid over them, then the same text loaded from a file. Each
 * text case starts from a fresh default map, so no case sees another's changes. Results are read
 * back through lookup, where an empty optional means the key is unbound, and failures through the
 * message of the returned outcome.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "app/keys/key_map.h"
#include "tests/support/temp_folder.h"

namespace app {
namespace {

// The name must be one parse_device_key accepts, as its result is dereferenced unchecked.
KeyBinding device(const char* key) {
    return KeyBinding{KeyAction::Device, *parse_device_key(key)};
}

TEST(KeyMap, DefaultsReachEveryNumberedKeyAndTheRoleKeys) {
    const KeyMap map = default_key_map();
    // A set, because several host keys may lead to the same device key; bindings to app actions
    // are left out, having no device key to count.
    std::set<std::pair<int, int>> reached;
    for (const auto& [host, binding] : map.bindings())
        if (binding.action == KeyAction::Device)
            reached.insert({binding.key.column, binding.key.row});
    for (int k = 1; k <= NUMBERED_KEY_COUNT; ++k)
        EXPECT_TRUE(reached.count({numbered_key(k).column, numbered_key(k).row})) << "K" << k;

    const std::pair<const char*, const char*> roles[] = {
        {"Enter", "CONFIRM"}, {"Backspace", "DEL"}, {"Escape", "ESC"}, {"Up", "UP"},
        {"Down", "DOWN"},     {"F1", "F1"},         {"0", "0"},        {"9", "9"},
    };
    for (const auto& [host, key] : roles) EXPECT_EQ(map.lookup(host), device(key)) << host;
    EXPECT_EQ(map.lookup("A"), map.lookup("a"));  // letters are one key in either case
    EXPECT_EQ(map.lookup("F12")->action, KeyAction::Screenshot);
    EXPECT_EQ(map.lookup("F11")->action, KeyAction::FastForward);
    EXPECT_EQ(map.lookup("F10")->action, KeyAction::Pause);
    EXPECT_EQ(map.lookup("F5")->action, KeyAction::Restart);
    EXPECT_EQ(map.lookup("F8")->action, KeyAction::Reset);
}

struct ConfigCase {
    const char* text;
    const char* host_key;
    // Empty when the host key must end up unbound, by "none" or by "clear".
    std::optional<KeyBinding> expected;
};

TEST(KeyMapConfig, LinesChangeBindings) {
    // Enter is bound by default, so finding it empty after "clear" shows the defaults went too.
    // The number sign is written "hash" because the character itself starts a comment.
    const ConfigCase cases[] = {
        {"q CONFIRM", "q", device("CONFIRM")},
        {"  Q   k12  # comment", "q", device("K12")},
        {"# only a comment\n\nspace 3:2", "Space", device("3:2")},
        {"Enter none", "Enter", std::nullopt},
        {"enter F1", "Enter", device("F1")},
        {"f5 screenshot", "F5", KeyBinding{KeyAction::Screenshot, {}}},
        {"Tab fast-forward", "Tab", KeyBinding{KeyAction::FastForward, {}}},
        {"p pause", "p", KeyBinding{KeyAction::Pause, {}}},
        {"hash K2", "#", device("K2")},
        {"= K15\r\n", "=", device("K15")},
        {"clear\nx ESC", "Enter", std::nullopt},
        {"clear\nx ESC", "x", device("ESC")},
        {"a 1\na 2", "a", device("2")},  // the last line wins
    };
    for (const ConfigCase& c : cases) {
        KeyMap map = default_key_map();
        const Outcome applied = apply_key_config(map, c.text, "keys.conf");
        // Fatal for the whole test: after a refused text the lookup would say nothing about the
        // binding.
        ASSERT_TRUE(applied.ok()) << c.text << ": " << applied.fault().message;
        EXPECT_EQ(map.lookup(c.host_key), c.expected) << c.text;
    }
}

struct ConfigError {
    const char* text;
    // Only the start of the expected message; the real one may go on, for instance with an
    // example.
    const char* message;  // with file and line
};

TEST(KeyMapConfig, ErrorsNameFileAndLine) {
    const ConfigError cases[] = {
        {"q", "keys.conf:1: expected a host key and a binding"},
        {"a 1\n\nq CONFIRM extra", "keys.conf:3: expected a host key and a binding"},
        {"Hyper 1", "keys.conf:1: unknown host key \"Hyper\""},
        {"F13 1", "keys.conf:1: unknown host key \"F13\""},
        {"F0 1", "keys.conf:1: unknown host key \"F0\""},
        {"# x\nq K51", "keys.conf:2: unknown binding \"K51\""},
        {"q jump", "keys.conf:1: unknown binding \"jump\""},
        {"\xe9 1", "keys.conf:1: unknown host key"},
    };
    for (const ConfigError& c : cases) {
        KeyMap map = default_key_map();
        const Outcome applied = apply_key_config(map, c.text, "keys.conf");
        ASSERT_FALSE(applied.ok()) << c.text;
        // rfind from position 0 can match only at the very start, so this is a starts-with test.
        EXPECT_EQ(applied.fault().message.rfind(c.message, 0), 0u) << applied.fault().message;
    }
}

TEST(KeyMapConfig, MissingFileGivesDefaultsAndBadFileIsReported) {
    test_support::TempFolder folder;
    // A file that is not there counts as success and yields the defaults, unlike one that cannot
    // be parsed.
    const auto missing = load_key_map("/nonexistent/nimbaro/keys.conf");
    ASSERT_TRUE(missing.ok());
    EXPECT_EQ(missing->lookup("Enter"), device("CONFIRM"));

    const std::string path = folder / "key_map_test.conf";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load. Its first line is valid, yet the load as a whole must fail.
    std::ofstream(path) << "Enter ESC\nbad line here\n";
    const auto bad = load_key_map(path);
    ASSERT_FALSE(bad.ok());
    EXPECT_EQ(bad.fault().message,
              path + ":2: expected a host key and a binding, as in \"Enter CONFIRM\"");

    // Opening truncates the file, so the bad line is gone. ESC differs from the default CONFIRM,
    // which proves the file was read.
    std::ofstream(path) << "Enter ESC\n";
    const auto good = load_key_map(path);
    ASSERT_TRUE(good.ok());
    EXPECT_EQ(good->lookup("Enter"), device("ESC"));
}

}  // namespace
}  // namespace app
