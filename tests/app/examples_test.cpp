// The example scripts and the device as a user drives it: nimbaro run and nimbaro boot
// headless, with scripted keys, checked by their console text, exit status,
// screenshots, memory dumps and the store they leave.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/image/grey_picture.h"
#include "app/run/host_files.h"
#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::ProcessResult;
using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

const std::string EXAMPLES = NIMBARO_SOURCE_DIR "/examples/";
const std::string DEMO_STORE = NIMBARO_DEMO_STORE;
constexpr const char* HEADLESS = " --display none --timeout 120000 ";

// Counts of the picture's pixels: white, grey (blended), black.
struct Tones {
    int white = 0, grey = 0, black = 0;
};
Tones tones(const std::string& path) {
    Tones t;
    const auto picture = read_picture(path);
    EXPECT_TRUE(picture.ok()) << path;
    if (!picture.ok()) return t;
    for (uint8_t v : picture->luminance) (v == 255 ? t.white : v == 0 ? t.black : t.grey)++;
    return t;
}

TEST(Examples, CaveFliesInGreyModeAndReportsTheDistance) {
    const std::string dir = scratch_folder("cave");
    // Mid-flight: grey walls, the black ship, the white cave.
    const ProcessResult flying = run_nimbaro("run " + EXAMPLES +
                                             "cavelc.lua --display none --seed 1,2,3 "
                                             "--timeout 4000 --screenshot " +
                                             dir + "/flight.png");
    EXPECT_EQ(flying.status, 124) << flying.err;
    EXPECT_NE(flying.err.find("stopped by --timeout after 4000 ms"), std::string::npos);
    const Tones t = tones(dir + "/flight.png");
    EXPECT_GT(t.grey, 1000);
    EXPECT_GT(t.black, 500);
    EXPECT_GT(t.white, 1500);

    const ProcessResult ended = run_nimbaro("run " + EXAMPLES + "cavelc.lua" + HEADLESS +
                                            "--seed 1,2,3 --keys 'wait 3000; tap ESC'");
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.out.rfind("execution:distance ", 0), 0u) << ended.out;
}

TEST(Examples, TextDemoTakesANumberAndLeavesByEsc) {
    // Digits are held 300 ms: in mono mode the number entry polls between halts of a
    // timer tick each.
    const ProcessResult r = run_nimbaro(
        "run " + EXAMPLES + "textlc.lua" + HEADLESS +
        "--keys 'wait 1000; tap 3; wait 500; press 1; wait 300; release 1; wait 300; press 6; "
        "wait 300; release 6; wait 300; press 9; wait 300; release 9; wait 300; tap CONFIRM; "
        "wait 500; tap CONFIRM; wait 500; tap ESC'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("sqrt 169\r\n= 13"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "bye");
}

TEST(Examples, TextDemoDrawsBothFontsInGreyMode) {
    const std::string dir = scratch_folder("text-fonts");
    const ProcessResult r = run_nimbaro("run " + EXAMPLES +
                                        "textlc.lua --display none --keys 'wait 1000; tap 1' "
                                        "--timeout 3000 --screenshot " +
                                        dir + "/fonts.pgm");
    EXPECT_EQ(r.status, 124);
    const auto picture = read_picture(dir + "/fonts.pgm");
    ASSERT_TRUE(picture.ok());
    // The mid-grey rule at row 20 between the two fonts, text above and below it.
    int rule = 0, above = 0, below = 0;
    for (int x = 0; x < 128; ++x) {
        rule += picture->luminance[19 * 128 + x] != 255;
        for (int y = 0; y < 16; ++y) above += picture->luminance[y * 128 + x] == 0;
        for (int y = 23; y < 45; ++y) below += picture->luminance[y * 128 + x] == 0;
    }
    EXPECT_EQ(rule, 128);
    EXPECT_GT(above, 200);
    EXPECT_GT(below, 150);
}

TEST(Examples, DiceKeepsTheBestScoresInASaveSlotAcrossRuns) {
    const std::string dir = scratch_folder("dice");
    const std::string store = dir + "/dice.store";
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    const std::string game =
        "--keys 'wait 1000; tap CONFIRM; wait 2000; tap CONFIRM; wait 1500; tap CONFIRM; wait "
        "1500; "
        "tap CONFIRM; wait 1500; tap CONFIRM; wait 4000; tap CONFIRM; wait 1000; tap ESC'";
    for (const char* seed : {"5,0,0", "9,0,0", "1,0,0"}) {
        const ProcessResult r = run_nimbaro("run " + EXAMPLES + "dicelc.lua --store " + store +
                                            HEADLESS + "--seed " + seed + " " + game);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("total "), std::string::npos) << r.out;
    }
    const ProcessResult saves = run_nimbaro("store saves " + store + " 1");
    ASSERT_EQ(saves.status, 0) << saves.err;
    std::vector<float> numbers;
    for (size_t at = 0; at < saves.out.size();) {
        const size_t end = saves.out.find('\n', at);
        numbers.push_back(std::stof(saves.out.substr(at, end - at)));
        at = end + 1;
    }
    ASSERT_EQ(numbers.size(), 256u);
    EXPECT_EQ(numbers[5], 3);  // games played
    // Three totals of five throws of three dice, best first, then empty places.
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(numbers[size_t(i)], 15);
        EXPECT_LE(numbers[size_t(i)], 90);
    }
    EXPECT_GE(numbers[0], numbers[1]);
    EXPECT_GE(numbers[1], numbers[2]);
    EXPECT_EQ(numbers[3], 0);
    EXPECT_EQ(numbers[4], 0);
}

TEST(Boot, MenuRunsAScriptAndComesBackUntilEsc) {
    const std::string dir = scratch_folder("boot-menu");
    const std::string store = dir + "/demo.store";
    std::filesystem::copy_file(DEMO_STORE, store);
    // Menu after the splash; line 3 is TEXTLC; Esc leaves it; the menu comes back; Esc.
    const ProcessResult r = run_nimbaro(
        "boot --store " + store + HEADLESS + "--screenshot " + dir + "/menu.png --dump-memory " +
        dir + "/memory.bin --keys 'wait 3000; tap 3; wait 1500; tap ESC; wait 4000; tap ESC'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("execution:== TEXT DEMO ==", 0), 0u) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 3), "bye");

    // The last program was the launcher: its menu is the last picture, not the blank
    // page its Esc leaves behind.
    const Tones t = tones(dir + "/menu.png");
    EXPECT_GT(t.black, 400);
    const auto memory = read_host_file(dir + "/memory.bin");
    ASSERT_TRUE(memory.ok());
    ASSERT_EQ(memory->size(), size_t(1) << 20);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&(*memory)[0x1C20D]), 8), "  DIZURO");

    // The work file and the save slots the launcher made are kept in the store.
    const std::string ls = run_nimbaro("store ls " + store).out;
    EXPECT_NE(ls.find("  DIZURO"), std::string::npos);
    EXPECT_NE(ls.find("~RARIVI3"), std::string::npos);
}

TEST(Boot, ChoosingAnEmptyLineEndsWithTheLauncherStatus) {
    const std::string dir = scratch_folder("boot-empty");
    const std::string store = dir + "/demo.store";
    std::filesystem::copy_file(DEMO_STORE, store);
    const ProcessResult r =
        run_nimbaro("boot --store " + store + HEADLESS + "--keys 'wait 3000; tap 6'");
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, " not found. Exit");
}

TEST(Boot, DefaultStoreIsMadeFromTheDemoStoreOnce) {
    const std::string dir = scratch_folder("boot-default");
    const std::string environment = "XDG_DATA_HOME=" + dir;
    const ProcessResult first =
        run_nimbaro("boot" + std::string(HEADLESS) + "--keys 'wait 3000; tap ESC'", environment);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.err.find("made your store " + dir + "/nimbaro/store.nimbaro"),
              std::string::npos)
        << first.err;
    const ProcessResult listed = run_nimbaro("store ls " + dir + "/nimbaro/store.nimbaro");
    EXPECT_NE(listed.out.find("CAVELC"), std::string::npos);
    EXPECT_NE(listed.out.find("  DIZURO"), std::string::npos);  // the launcher's change stayed

    const ProcessResult second =
        run_nimbaro("boot" + std::string(HEADLESS) + "--keys 'wait 3000; tap ESC'", environment);
    EXPECT_EQ(second.status, 0);
    EXPECT_EQ(second.err, "");
}

// Each launcher start reads the contrast one step below the level the byte holds; coming
// back to that would fade the LCD by a step per launch (0x28, 0x26, ... 0x10).
TEST(Boot, TwelveLaunchesLeaveTheContrastWhereItWas) {
    const std::string dir = scratch_folder("boot-contrast");
    const std::string store = dir + "/s.store";
    write_text(dir + "/onelc.lua", "g.print('ran')");
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    ASSERT_EQ(run_nimbaro("compile " + dir + "/onelc.lua -o " + dir + "/onelc.bin").status, 0);
    ASSERT_EQ(run_nimbaro("store add " + store + " ONELC " + dir + "/onelc.bin").status, 0);
    std::string keys;
    for (int i = 0; i < 12; ++i) keys += "wait 3000; tap 1; ";
    const ProcessResult r =
        run_nimbaro("boot --store " + store + HEADLESS + "--dump-memory " + dir +
                    "/memory.bin --keys '" + keys + "wait 3000; tap ESC'");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t runs = 0;
    for (size_t at = r.out.find("execution:ran"); at != std::string::npos;
         at = r.out.find("execution:ran", at + 1))
        ++runs;
    EXPECT_EQ(runs, 12u) << r.out;
    const auto memory = read_host_file(dir + "/memory.bin");
    ASSERT_TRUE(memory.ok());
    EXPECT_EQ(int((*memory)[0x4E5]), 0x28);  // the OS's contrast byte at 0040:00E5
}

// A work file too short for the fixed buffers passes the name-letter check; the run must
// stop at the placement warning instead of writing the font over the entry behind it.
TEST(Run, AShortWorkFileStopsTheLaunchWithNothingOverwritten) {
    const std::string dir = scratch_folder("run-short-work-file");
    const std::string store = dir + "/s.store";
    const std::string other(3000, 'o');
    write_text(dir + "/hi.lua", "g.print('hi')");
    write_text(dir + "/small.bin", std::string(100, 's'));
    write_text(dir + "/other.bin", other);
    const struct {
        const char* what;
        std::string made_by;
    } cases[] = {
        {"added by hand", "store add " + store + " '  DIZURO' " + dir + "/small.bin"},
        {"a script run under its name",
         "run --store " + store + " --name '  DIZURO' " + dir + "/hi.lua --display none"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(store);
        ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
        ASSERT_EQ(run_nimbaro("store add " + store + " OTHER " + dir + "/other.bin").status, 0);
        run_nimbaro(c.made_by);
        const ProcessResult r =
            run_nimbaro("run --store " + store + " " + dir + "/hi.lua" + HEADLESS);
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.out.rfind("RAROVIZ n'est pas", 0), 0u) << r.out;
        EXPECT_EQ(run_nimbaro("store get " + store + " OTHER").out, other);
    }
}

TEST(Run, ScriptErrorsAndTimeoutsKeepTheirStatusAndText) {
    const std::string dir = scratch_folder("run-errors");
    write_text(dir + "/fails.lua", "local t = nil\nlocal x = t.field\n");
    const ProcessResult failing = run_nimbaro("run " + dir + "/fails.lua" + HEADLESS);
    EXPECT_EQ(failing.status, 3);  // the interpreter ends with 0; nimbaro says it failed
    EXPECT_NE(failing.out.find("fails.lua:2: attempt to index local 't' (a nil value)"),
              std::string::npos)
        << failing.out;

    write_text(dir + "/forever.lua", "while true do end\n");
    const ProcessResult looping =
        run_nimbaro("run " + dir + "/forever.lua --display none --timeout 1500");
    EXPECT_EQ(looping.status, 124);
    EXPECT_NE(looping.err.find("--timeout"), std::string::npos);

    write_text(dir + "/broken.lua", "x = = 1\n");
    const ProcessResult broken = run_nimbaro("run " + dir + "/broken.lua --display none");
    EXPECT_EQ(broken.status, 1);
    EXPECT_NE(broken.err.find(dir + "/broken.lua:1:"), std::string::npos) << broken.err;

    // A chunk runs as it is; --name chooses its store name, kept in --store.
    ASSERT_EQ(run_nimbaro("compile " + dir + "/fails.lua -o " + dir + "/fails.lc").status, 0);
    ASSERT_EQ(run_nimbaro("store new " + dir + "/keep.store").status, 0);
    const ProcessResult chunk = run_nimbaro("run " + dir + "/fails.lc --name MYLC --store " + dir +
                                            "/keep.store" + HEADLESS);
    EXPECT_NE(chunk.out.find("attempt to index local 't'"), std::string::npos) << chunk.out;
    EXPECT_NE(run_nimbaro("store ls " + dir + "/keep.store").out.find("MYLC"), std::string::npos);
}

}  // namespace
}  // namespace app
