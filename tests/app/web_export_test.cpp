// nimbaro web: the folder it writes (page, player, store), the page's title and settings
// kept inert whatever they hold, and the folders and names it refuses to write into.

#include "app/export/web_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/run/host_files.h"
#include "nimbaro_process.h"
#include "platform/store/store_image.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

// The macro has to be a string literal to join with the text after it; the closing slash lets file
// names be appended directly.
const std::string EXAMPLES = NIMBARO_SOURCE_DIR "/examples/";
// The two marks sit in different contexts, HTML text and a JSON script block, so one title has to
// come out escaped in two ways.
constexpr const char* TEMPLATE =
    "<title>{{TITLE}}</title><script type=\"application/json\">{{CONFIG}}</script>";

// A stand-in for the web build's player folder.
std::string fake_player(const std::string& dir) {
    const std::string player = dir + "/player";
    fs::create_directories(player);
    write_text(player + "/nimbaro.js", "// player");
    write_text(player + "/nimbaro.wasm", "\0asm");
    // An exported page is this template filled in, which is why the tests can look for exact
    // settings text in index.html.
    write_text(player + "/index.html", TEMPLATE);
    return player;
}

// Calls the template filler directly, with no process or folder, using a title that tries to close
// both the title and the script element.
TEST(WebExport, TitleAndSettingsCannotBreakOutOfThePage) {
    WebExport what;
    what.store_file = "game.store";
    what.script = "GAME";
    what.title = "</script><script>alert('x')</script> & \"more\"";
    const auto page = fill_page_template(TEMPLATE, what);
    ASSERT_TRUE(page.ok());
    const auto count = [&](std::string_view text) {
        int n = 0;
        // Each search restarts one character after the last match, so no match is skipped; npos
        // ends the loop.
        for (size_t at = page->find(text); at != std::string::npos; at = page->find(text, at + 1))
            ++n;
        return n;
    };
    EXPECT_EQ(count("<script"), 1) << *page;  // the template's own, and no other
    EXPECT_EQ(count("</script"), 1) << *page;
    EXPECT_NE(
        page->find("<title>&lt;/script&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; "
                   "&quot;more&quot;</title>"),
        std::string::npos)
        << *page;
    EXPECT_NE(
        page->find("{\"store\": \"game.store\", \"script\": \"GAME\", \"title\": "
                   "\"\\u003c/script\\u003e\\u003cscript\\u003ealert('x')\\u003c/script\\u003e "
                   "\\u0026 \\\"more\\\"\"}"),
        std::string::npos)
        << *page;

    // The first template has no place for the settings and the second has two; both must be
    // refused rather than half filled.
    for (const char* broken : {"<title>{{TITLE}}</title>", "{{TITLE}}{{CONFIG}}{{CONFIG}}"})
        EXPECT_FALSE(fill_page_template(broken, what).ok()) << broken;
}

// Without --name the script's file name decides: cavelc.lua gives the script CAVELC and the store
// cavelc.store.
TEST(WebExport, AScriptBecomesAFolderThatStartsItFromItsOwnStore) {
    const std::string dir = scratch_folder("web-script");
    const std::string player = fake_player(dir);
    const auto r = run_nimbaro("web " + EXAMPLES + "cavelc.lua -o " + dir + "/site --player " +
                               player + " --title 'Cave flight'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir + "/site"))
        names.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no set order, so they are sorted before the
    // comparison. Comparing the whole list also catches a stray extra file.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"cavelc.store", "index.html", "nimbaro.js",
                                               "nimbaro.wasm"}));
    EXPECT_EQ(read_text(dir + "/site/nimbaro.js"), "// player");
    EXPECT_NE(read_text(dir + "/site/index.html")
                  .find("{\"store\": \"cavelc.store\", \"script\": \"CAVELC\", \"title\": \"Cave "
                        "flight\"}"),
              std::string::npos);
    EXPECT_NO_THROW(platform::read_store_image(dir + "/site/cavelc.store"));
    EXPECT_EQ(run_nimbaro("store ls " + dir + "/site/cavelc.store").out.rfind("CAVELC", 0), 0u);

    // Exporting again over the earlier export replaces it.
    EXPECT_EQ(run_nimbaro("web " + EXAMPLES + "textlc.lua --name TEXT -o " + dir +
                          "/site --player " + player)
                  .status,
              0);
    // The given name TEXT wins over the file name textlc, so the store is text.store and not
    // textlc.store.
    EXPECT_TRUE(fs::exists(dir + "/site/text.store"));
}

TEST(WebExport, AStoreBootsItsMenuOrANamedScript) {
    const std::string dir = scratch_folder("web-store");
    const std::string player = fake_player(dir);
    // The space and the capitals are deliberate: the exported store is expected as my_games.store.
    // The space is also why the path is quoted in each command.
    const std::string store = dir + "/My Games.store";
    ASSERT_EQ(run_nimbaro("store new '" + store + "'").status, 0);
    ASSERT_EQ(run_nimbaro("store add '" + store + "' DICELC " + EXAMPLES + "dicelc.lua").status, 0);

    ASSERT_EQ(
        run_nimbaro("web --store '" + store + "' -o " + dir + "/menu --player " + player).status,
        0);
    EXPECT_NE(read_text(dir + "/menu/index.html")
                  .find("{\"store\": \"my_games.store\", \"script\": \"\""),
              std::string::npos);
    // The store goes out byte for byte, not rebuilt.
    EXPECT_EQ(read_text(dir + "/menu/my_games.store"), read_text(store));

    ASSERT_EQ(run_nimbaro("web --store '" + store + "' --name DICELC -o " + dir +
                          "/dice --player " + player)
                  .status,
              0);
    EXPECT_NE(read_text(dir + "/dice/index.html").find("\"script\": \"DICELC\""),
              std::string::npos);

    // With --store, --name picks a script the store already holds. Only DICELC was added, so
    // CAVELC is an error and not a new name.
    const auto missing = run_nimbaro("web --store '" + store + "' --name CAVELC -o " + dir +
                                     "/x --player " + player);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("no script CAVELC"), std::string::npos) << missing.err;
    write_text(dir + "/bad.store", "not a store");
    EXPECT_EQ(
        run_nimbaro("web --store " + dir + "/bad.store -o " + dir + "/y --player " + player).status,
        1);
}

TEST(WebExport, RefusesWhatItShouldNotWriteOrCannotUse) {
    const std::string dir = scratch_folder("web-refused");
    const std::string player = fake_player(dir);
    const std::string script = EXAMPLES + "cavelc.lua";
    fs::create_directories(dir + "/busy");
    write_text(dir + "/busy/notes.txt", "mine");
    write_text(dir + "/plain-file", "mine");
    fs::create_directories(dir + "/elsewhere");
    // The link's target is an empty folder, which would be acceptable by itself, so the refusal
    // must come from the link.
    fs::create_directory_symlink(dir + "/elsewhere", dir + "/linked");
    // An earlier export whose page is a link to a file elsewhere: not written through.
    fs::create_directories(dir + "/trap");
    write_text(dir + "/trap/nimbaro.js", "// old");
    write_text(dir + "/precious.html", "mine");
    fs::create_symlink(dir + "/precious.html", dir + "/trap/index.html");

    struct Case {
        std::string args;
        int status;
        std::string says;
    };
    // Status 2 is for arguments wrong in themselves, 1 for what is found on disk. The limits are
    // tested from above: 121 characters against 120 for a title, and the 11 of TOOLONGNAME against
    // 8. The shell's printf turns \001 into a real control character.
    const Case cases[] = {
        {"-o " + dir + "/a", 2, "either a SCRIPT or --store"},
        {script + " --store " + dir + "/s.store -o " + dir + "/a", 2, "either a SCRIPT or --store"},
        {script + " --title \"$(printf 'bad\\001title')\" -o " + dir + "/a", 2,
         "no control characters"},
        {script + " --title " + std::string(121, 't') + " -o " + dir + "/a", 2, "at most 120"},
        {script + " --name TOOLONGNAME -o " + dir + "/a", 2, "1 to 8 characters"},
        {script + " -o " + dir + "/busy", 1, "neither empty nor an earlier web export"},
        {script + " -o " + dir + "/plain-file", 1, "is not a folder"},
        {script + " -o " + dir + "/linked", 1, "is not a folder"},
        {script + " -o " + dir + "/trap", 1, "not a regular file"},
        {script + " -o " + dir + "/a --player " + dir + "/nowhere", 1, "make web"},
    };
    for (const Case& c : cases) {
        const auto r = run_nimbaro(
            "web " + c.args +
            (c.args.find("--player") == std::string::npos ? " --player " + player : std::string()));
        EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << "\n" << r.err;
    }
    // A refusal must also leave the disk alone, which the exit status cannot show: the user's
    // files keep their text, and nothing arrived through either link.
    EXPECT_EQ(read_text(dir + "/busy/notes.txt"), "mine");
    EXPECT_EQ(read_text(dir + "/precious.html"), "mine");
    EXPECT_TRUE(fs::is_empty(dir + "/elsewhere"));
}

// The demo store is made from paths relative to the source folder, so it is the same
// from every checkout and tells nothing of where this one lies.
TEST(WebExport, TheDemoStoreNamesNoFolderOfTheCheckout) {
    const std::string store = read_text(NIMBARO_DEMO_STORE);
    EXPECT_EQ(store.find(NIMBARO_SOURCE_DIR), std::string::npos);
    // Shows that the script's path is recorded, in its relative form; without this, a store
    // holding no paths, or an empty one, would pass the check above.
    EXPECT_NE(store.find("@examples/cavelc.lua"), std::string::npos);
}

}  // namespace
}  // namespace app
