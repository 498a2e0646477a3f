/*
 * Feeds raw terminal bytes to parse_terminal_keys and checks the whole list of key names it
 * returns, order included.
 */
#include <gtest/gtest.h>

#include "app/frontend/terminal_keys.h"

namespace app {
namespace {

using Keys = std::vector<std::string>;

TEST(TerminalKeys, BytesBecomeHostKeys) {
    // A hex escape takes in every hex digit after it, so a new row for Escape then a needs split
    // literals, "\x1b" "a". The last row passes its length, 2, because a plain literal would end
    // at the zero byte.
    const std::pair<std::string, Keys> cases[] = {
        {"a1Z.", {"a", "1", "Z", "."}},
        {"\r\n\x7f\b\t ", {"Enter", "Enter", "Backspace", "Backspace", "Tab", "Space"}},
        {"\x1b", {"Escape"}},
        {"\x1b\x1b", {"Escape", "Escape"}},
        {"\x1bx", {"Escape", "x"}},
        {"\x1b[A\x1b[B\x1b[C\x1b[D", {"Up", "Down", "Right", "Left"}},
        {"\x1bOA\x1bOB", {"Up", "Down"}},  // application cursor keys
        {"\x1bOP\x1bOS\x1b[11~\x1b[15~\x1b[24~", {"F1", "F4", "F1", "F5", "F12"}},
        {"\x1b[[A\x1b[[E", {"F1", "F5"}},        // Linux console
        {"\x1b[1;5A\x1b[21;2~", {"Up", "F10"}},  // modifiers ignored
        {"\x1b[3~\x1b[5~\x1b[6~\x1b[H\x1b[4~", {"Delete", "PageUp", "PageDown", "Home", "End"}},
        {"\x1b[99~x", {"x"}},  // unknown sequences vanish
        {"\x1b[1;", {}},       // a cut sequence
        {std::string("\x01\x00", 2), {}},
    };
    for (const auto& [bytes, keys] : cases) EXPECT_EQ(parse_terminal_keys(bytes), keys);
}

}  // namespace
}  // namespace app
