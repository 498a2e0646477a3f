// The docs stay true: the scripting reference's pictures (and the README's) are what
// their scripts draw today, and the reference has a section for every function and
// instruction a script reaches.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <regex>

#include "app/image/grey_picture.h"
#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::scratch_folder;

const std::filesystem::path DOCS = NIMBARO_SOURCE_DIR "/docs";

TEST(Docs, CheckedInPicturesAreWhatTheExamplesDrawToday) {
    const std::string dir = scratch_folder("docs-pictures");
    const std::string command =
        (DOCS / "tools/make-pictures").string() + " " + NIMBARO_EXE + " " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    int compared = 0;
    for (const auto& entry : std::filesystem::directory_iterator(DOCS / "examples")) {
        if (entry.path().extension() != ".lua") continue;
        const std::string name = entry.path().stem().string();
        const auto made = read_picture(dir + "/" + name + ".png");
        const auto kept = read_picture((DOCS / "pictures" / (name + ".png")).string());
        ASSERT_TRUE(made.ok()) << name;
        ASSERT_TRUE(kept.ok()) << name << ": no checked-in picture; run make docs";
        EXPECT_EQ(made->luminance, kept->luminance) << name << " is stale; run make docs";
        ++compared;
    }
    EXPECT_GT(compared, 10);
}

// The README's window with its status bar and its GIF come from one run of the cave
// flight, the same bytes every time: the checked-in ones are what that run makes today.
TEST(Docs, ReadmePicturesAreWhatTheCaveFlightMakesToday) {
    const std::string dir = scratch_folder("docs-readme-pictures");
    const std::string command = (DOCS / "tools/make-readme-pictures").string() + " " + NIMBARO_EXE +
                                " " + NIMBARO_DOCGEN + " " + dir;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    for (const char* name : {"window-status.png", "cave.gif"}) {
        const std::string made = read_text(dir + "/" + name);
        ASSERT_FALSE(made.empty()) << name;
        EXPECT_TRUE(made == read_text((DOCS / name).string()))
            << name << " is stale; run make docs";
    }
}

TEST(Docs, ReferenceHasASectionForEveryName) {
    const std::string text = read_text((DOCS / "scripting.md").string());
    const char* names[] = {
        // g, in registration order
        "g.letter", "g.copypage", "g.print2", "g.pixl", "g.tstpixel", "g.setcolor", "g.ligne",
        "g.math", "g.random", "g.curseur", "g.wait", "g.fill", "g.inputnum", "g.picture", "g.save",
        "g.misc", "g.print",
        // lib, table, string
        "lib.assert", "lib.collectgarbage", "lib.error", "lib.next", "lib.pcall", "lib.rawequal",
        "lib.tonumber", "lib.tostring", "lib.type", "lib.unpack", "lib.ipairs", "lib.pairs",
        "table.getn", "table.maxn", "table.insert", "table.remove", "table.setn", "table.copy",
        "string.byte", "string.char", "string.rep", "string.sub", "_G",
        // the device instructions
        "__dev.show", "__dev.planes", "__dev.cls", "__dev.key", "__dev.floor", "__dev.setx",
        "__dev.scrollx", "__dev.scrolly", "__dev.bitmap"};
    for (const char* name : names) {
        const std::regex heading("\n###+ [^\n]*`" +
                                 std::regex_replace(name, std::regex("\\."), "\\.") + "[ (`]");
        EXPECT_TRUE(std::regex_search(text, heading)) << "no section for " << name;
    }
    // Every picture the examples make is shown.
    for (const auto& entry : std::filesystem::directory_iterator(DOCS / "examples")) {
        if (entry.path().extension() != ".lua") continue;
        const std::string picture = "pictures/" + entry.path().stem().string() + ".png";
        EXPECT_NE(text.find(picture), std::string::npos) << picture << " is not shown";
    }
}

}  // namespace
}  // namespace app
