/*
 * Checks two decisions taken from environment variables: whether a terminal is refused, and which
 * colours and characters it gets. Each table row holds a set of variables, which environment()
 * turns into a lookup function, so the real environment of the test run is not what the rows
 * describe. The refusal test also puts empty description files in a scratch folder, and its rows
 * point to them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "app/frontend/terminal_kind.h"
#include "nimbaro_process.h"

namespace app {
namespace {

Environment environment(std::map<std::string, std::string> vars) {
    // An unset name gives null, while a name set to nothing gives an empty string; the rows below
    // test both. The pointer leads into the captured map, so it must not outlive this function
    // object.
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

TEST(TerminalKind, RefusesTerminalsItCannotDrive) {
    const std::string own = testing_support::scratch_folder("terminfo");
    // An installed description counts, filed under the letter or its code.
    std::filesystem::create_directories(own + "/q");
    testing_support::write_text(own + "/q/quillterm", "");
    // 71 is the hexadecimal character code of q, the other folder name under which a terminal
    // starting with q can be filed.
    std::filesystem::create_directories(own + "/71");
    testing_support::write_text(own + "/71/quarto", "");
    struct Case {
        std::map<std::string, std::string> env;
        const char* refusal;  // part of the message, or null when accepted
    };
    // The last row's name leads to a real file if it is simply joined as a path:
    // own/q/./../q/quillterm is own/q/quillterm. The refusal shows that a file being there is not
    // enough for such a name.
    const Case cases[] = {
        {{{"TERM", "xterm-256color"}}, nullptr},
        {{{"TERM", "screen"}}, nullptr},
        {{{"TERM", "tmux-256color"}}, nullptr},
        {{{"TERM", "quillterm"}, {"TERMINFO", own}}, nullptr},
        {{{"TERM", "quarto"}, {"TERMINFO_DIRS", "/nonexistent:" + own}}, nullptr},
        {{}, "TERM to name the terminal; it is not set"},
        {{{"TERM", ""}}, "it is not set"},
        {{{"TERM", "dumb"}}, "TERM=dumb cannot"},
        {{{"TERM", "quillterm"}}, "does not know the terminal TERM=quillterm"},
        {{{"TERM", "xtermish"}}, "does not know"},  // a family only with a dash
        {{{"TERM", "../q/quillterm"}, {"TERMINFO", own + "/q"}}, "does not know"},
    };
    for (const Case& c : cases) {
        const auto refused = terminal_refusal(environment(c.env));
        const std::string term = c.env.count("TERM") ? c.env.at("TERM") : "(unset)";
        if (!c.refusal) {
            // The message after << is evaluated only when the check fails, so refused is not
            // dereferenced while empty.
            EXPECT_FALSE(refused) << term << ": " << *refused;
        } else {
            // ASSERT leaves the test here, since the next line dereferences refused; the remaining
            // rows are then not run.
            ASSERT_TRUE(refused) << term;
            EXPECT_NE(refused->find(c.refusal), std::string::npos) << *refused;
        }
    }
}

TEST(TerminalKind, ColourAndCharactersFollowTheEnvironment) {
    struct Case {
        std::map<std::string, std::string> env;
        TerminalAbilities abilities;
    };
    // Expected values are in the order colour, true_colour, utf8. With NO_COLOR=1 and
    // COLORTERM=truecolor the row expects false for both colour fields, so NO_COLOR wins.
    const Case cases[] = {
        {{{"LANG", "C.UTF-8"}}, {true, false, true}},
        {{{"LANG", "en_GB.utf8"}, {"COLORTERM", "truecolor"}}, {true, true, true}},
        {{{"LANG", "C.UTF-8"}, {"NO_COLOR", "1"}, {"COLORTERM", "truecolor"}},
         {false, false, true}},
        {{{"LANG", "C.UTF-8"}, {"NO_COLOR", ""}}, {true, false, true}},  // empty: not set
        {{{"LANG", "C"}}, {true, false, false}},
        {{{"LANG", "C.UTF-8"}, {"LC_ALL", "C"}}, {true, false, false}},  // LC_ALL decides
        {{{"LANG", "C"}, {"LC_CTYPE", "de_DE.UTF-8"}}, {true, false, true}},
        {{}, {true, false, false}},  // no locale is the C locale
    };
    for (const Case& c : cases) {
        const TerminalAbilities a = terminal_abilities(environment(c.env));
        EXPECT_EQ(a.colour, c.abilities.colour);
        EXPECT_EQ(a.true_colour, c.abilities.true_colour);
        EXPECT_EQ(a.utf8, c.abilities.utf8);
    }
}

}  // namespace
}  // namespace app
