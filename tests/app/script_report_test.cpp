// What nimbaro tells a script's author when a script goes wrong: the error with its
// source line and the Lua functions active, the status of run and boot, and --warn's
// reports of absorbed arguments, which change nothing the device does.

#include <gtest/gtest.h>

#include <filesystem>

#include "app/run/host_files.h"
#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::ProcessResult;
using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

// The spaces at both ends let this be appended straight after a path and be followed by more
// options. The timeout ends a script that would otherwise never finish.
constexpr const char* HEADLESS = " --display none --timeout 60000 ";

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Also from a folder whose path is longer than the device's messages show: the report
// still names the whole path once, not the device's shortened "...path" beside it.
TEST(ScriptErrors, ReportShowsPositionSourceLineAndTraceback) {
    const std::string short_dir = scratch_folder("report-traceback");
    const std::string long_dir = short_dir + "/" + std::string(80, 'd');
    std::filesystem::create_directory(long_dir);
    // Both folders get the same script and the same checks, so the length of the path may change
    // nothing in the report but the path itself.
    for (const std::string& dir : {short_dir, long_dir}) {
        const std::string script = dir + "/nested.lua";
        write_text(script,
                   "local function inner(t)\n"
                   "  return t.x + 1\n"
                   "end\n"
                   "function update(n)\n"
                   "  local v = inner(nil)\n"
                   "  return v\n"
                   "end\n"
                   "update(3)\n");
        const ProcessResult r = run_nimbaro("run " + script + HEADLESS);
        EXPECT_EQ(r.status, 3);
        // The device's own console text is still there.
        EXPECT_TRUE(contains(r.out, "nested.lua:2: attempt to index local 't' (a nil value)"))
            << r.out;
        // The source line keeps its own two spaces of indent after the bar, and the marks begin
        // under its first visible character. The traceback goes from the innermost function
        // outwards; inner is called an upvalue because update reaches it as a local of the
        // enclosing chunk.
        const std::string expected = script +
                                     ":2: attempt to index local 't' (a nil value)\n"
                                     " 2 |   return t.x + 1\n"
                                     "   |   ^~~~~~~~~~~~~~\n"
                                     "traceback:\n"
                                     "  " +
                                     script + ":2: in upvalue function 'inner'\n  " + script +
                                     ":5: in global function 'update'\n  " + script +
                                     ":8: in main chunk\n";
        // Standard error is compared whole, so a second copy of the message or a stray line fails
        // the test as surely as a missing one.
        EXPECT_EQ(r.err, expected);
    }
}

// Each script fails in its own way: a raised string, a raised value without text, memory running
// out and endless recursion. All of them must end with status 3.
TEST(ScriptErrors, EachKindIsNamedWithTheRunningLine) {
    struct Case {
        const char* name;
        const char* source;
        std::vector<std::string> expected;  // parts of standard error, in order
    };
    // The table case stores every string it makes, so the collector can free none of them and the
    // limit is surely reached. The recursive case adds 1 to the result of f, which keeps the call
    // from being a tail call; without that the stack would not grow and the script would loop on.
    // Its traceback is too long to show whole, so the test looks for the "..." line and then the
    // main chunk after it.
    const Case cases[] = {
        {"raised",
         "local a = 1\nlib.error('no level ' .. a)\n",
         {"raised.lua:2: no level 1\n", " 2 | lib.error"}},
        {"raised-object",
         "lib.error({})\n",
         {"raised-object.lua:1: (error object is a table value)\n"}},
        {"table-grows",
         "local t = {}\nlocal i = 1\nwhile true do\n  t[i] = 'x' .. i\n  i = i + 1\nend\n",
         {"table-grows.lua:4: out of memory: ", "the limit is 43 KiB\n", " 4 |   t[i] = 'x' .. i"}},
        {"recursion",
         "local function f(n)\n  return 1 + f(n + 1)\nend\nf(1)\n",
         {"recursion.lua:2: ", "Lua functions active", "  ... (",
          "recursion.lua:4: in main chunk\n"}},
    };
    const std::string dir = scratch_folder("report-kinds");
    for (const Case& c : cases) {
        const std::string script = dir + "/" + c.name + ".lua";
        write_text(script, c.source);
        const ProcessResult r = run_nimbaro("run " + script + HEADLESS);
        EXPECT_EQ(r.status, 3) << c.name;
        // The search for each part starts where the previous match ended, which is what checks
        // their order: in "raised" the source line must come after the message. A part that is not
        // found leaves the position alone, so the later parts are still looked for.
        size_t at = 0;
        for (const std::string& part : c.expected) {
            const size_t found = r.err.find(part, at);
            EXPECT_NE(found, std::string::npos) << c.name << ": \"" << part << "\" in\n" << r.err;
            if (found != std::string::npos) at = found + part.size();
        }
    }
}

// An error that lib.pcall catches is the script's own business: the run ends with status 0 and
// nothing at all on standard error.
TEST(ScriptErrors, CaughtErrorsAndCleanEndsKeepStatusZero) {
    const std::string dir = scratch_folder("report-caught");
    write_text(dir + "/caught.lua", "local ok = lib.pcall(function() lib.error('x') end)\n");
    const ProcessResult caught = run_nimbaro("run " + dir + "/caught.lua" + HEADLESS);
    EXPECT_EQ(caught.status, 0);
    EXPECT_EQ(caught.err, "");
}

TEST(ScriptErrors, ChunkWithoutItsSourceStillGetsATraceback) {
    const std::string dir = scratch_folder("report-chunk");
    write_text(dir + "/gone.lua", "function boom()\n  return nil + 1\nend\nboom()\n");
    ASSERT_EQ(run_nimbaro("compile " + dir + "/gone.lua -o " + dir + "/gone.lc").status, 0);
    // The source has to be compiled before it is removed. From here on the file name, the line
    // numbers and the function names can come only from the chunk.
    std::filesystem::remove(dir + "/gone.lua");
    const ProcessResult r = run_nimbaro("run " + dir + "/gone.lc" + HEADLESS);
    EXPECT_EQ(r.status, 3);
    EXPECT_TRUE(contains(r.err, "gone.lua:2: attempt to perform arithmetic on a nil value\n"))
        << r.err;
    // The " 2 |" prefix marks a quoted source line, and with the file gone there is nothing to
    // quote. The message and the traceback must appear all the same.
    EXPECT_FALSE(contains(r.err, " 2 |")) << r.err;
    EXPECT_TRUE(contains(r.err, "gone.lua:2: in global function 'boom'\n")) << r.err;
}

TEST(ScriptErrors, BootReportsButKeepsTheLauncherStatus) {
    const std::string dir = scratch_folder("report-boot");
    const std::string store = dir + "/s.store";
    // The test adds an entry, so it works on a copy and leaves the demo store as it was for the
    // other tests.
    std::filesystem::copy_file(NIMBARO_DEMO_STORE, store);
    write_text(dir + "/bad.lua", "local t\nt.x = 1\n");
    ASSERT_EQ(run_nimbaro("compile " + dir + "/bad.lua -o " + dir + "/bad.lc").status, 0);
    // The menu lists the names ending in LC, in store order: BADLC comes first.
    ASSERT_EQ(run_nimbaro("store add " + store + " BADLC " + dir + "/bad.lc").status, 0);
    // The menu's first line; the error waits its 15 s on the LCD; the menu again, Esc.
    const ProcessResult r = run_nimbaro("boot --store " + store + HEADLESS +
                                        "--keys 'wait 3000; tap 1; wait 20000; tap ESC'");
    // The wait of 20000 outlasts the 15 s of the error on the LCD, so Esc reaches the menu and
    // ends the launcher normally. The status is then 0, where run gives 3 for a script that fails,
    // and the report is what tells of the error.
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.err, "bad.lua:2: attempt to index local 't' (a nil value)\n")) << r.err;
}

// Every call is wrong in one way that the device absorbs, or is a valid neighbour of such a call
// that must stay silent. The script itself always runs to its end with status 0.
TEST(ArgumentWarnings, EachAbsorbedCaseIsReportedOnceWithItsLine) {
    struct Case {
        const char* call;     // one line of script, run in mono mode unless it says
        const char* warning;  // the text after "FILE:LINE: warning: ", empty for none
    };
    // The numbers in the messages follow from the calls: index 300 wraps to 300 - 256 = 44. Calls
    // that need grey mode switch it on with g.setcolor(1) and off again with g.setcolor(nil), so
    // each turn of the loop starts in mono mode. In the bitmap strings the doubled backslash
    // leaves the escape to Lua, which reads it as decimal: \20 is twenty, not octal.
    const Case cases[] = {
        {"g.pixl(1, 2)", "g.pixl: 2 arguments where it takes 3 or 4: does nothing"},
        {"g.pixl(1, 2, 'a')",
         "g.pixl: argument 3 is a string that is not a number and counts as 0"},
        {"g.pixl(nil, 2, 1)", "g.pixl: argument 1 is nil and counts as 0"},
        {"g.pixl(1, 2, '1')", ""},  // a string that is a number is one
        {"g.pixl(1, 2, 1, 9)", "g.pixl: page 9 is outside 0..6: draws nothing"},
        {"g.pixl(40000, 2, 1)", "g.pixl: argument 1 (40000) is outside -32767..32767"},
        {"g.tstpixel(1, 1, 7)", "g.tstpixel: page 7 is outside 0..6: reads 0"},
        {"g.ligne(1, 1, 5, 5, 8)", "g.ligne: page 8 is outside 0..6: draws nothing"},
        {"g.copypage(0, 7)", "g.copypage: page 7 is outside 0..6: copies nothing"},
        {"g.copypage(1)", "g.copypage: 1 arguments where it takes 2: does nothing in mono mode"},
        {"g.wait({})", "g.wait: argument 1 is a table and counts as 0"},
        {"g.random()", "g.random: 0 arguments where it takes 1: returns nothing"},
        {"g.save(4, 1)", "g.save: slot 4 is outside 1..3: does nothing"},
        {"g.save(1, 300)", "g.save: index 300 is outside 1..256: it wraps to 44"},
        {"g.save(1, 256, 5)", ""},
        {"g.setcolor(1) g.letter(1, 1, {}) g.setcolor(nil)",
         "g.letter: argument 3 is a table and has no text: draws nothing"},
        {"g.setcolor(1) g.print2(1, 1, 1) g.setcolor(nil)",
         "g.print2: argument 4 is missing and has no text: draws nothing"},
        {"g.setcolor(1) g.misc('map', 'abc') g.setcolor(nil)",
         "g.misc: the picture string has 3 bytes, not 3072: the rest counts as white"},
        {"__dev.bitmap(1, '\\0\\0')",
         "__dev.bitmap: the bitmap string has 2 bytes, less than its 3-byte header"},
        {"__dev.bitmap(1, '\\0\\0\\1\\20\\1')",
         "__dev.bitmap: the bitmap string ends inside a strip: its last rows are not drawn"},
        {"__dev.bitmap(1, '\\0\\0\\1\\20\\1\\2\\3\\4\\5\\6')",
         "__dev.bitmap: the bitmap string ends without its end byte (a width of 0)"},
        {"__dev.bitmap(1, '\\0\\0\\1\\20\\1\\2\\3\\4\\5\\6\\0')", ""},
        {"__dev.bitmap(1, '\\0\\0\\1\\8\\1\\2\\3')", ""},  // a narrow strip ends it
        {"g.setcolor(1) g.copypage(1, 2) g.setcolor(nil)",
         "g.copypage: 2 arguments where it takes 1: does nothing in grey mode"},
    };
    const std::string dir = scratch_folder("warn-table");
    for (const Case& c : cases) {
        // One file name serves all the cases; each case overwrites the script of the one before.
        const std::string script = dir + "/w.lua";
        // The call three times in a loop on line 2: reported once.
        write_text(script, std::string("local n = 0\nfor i = 1, 3 do ") + c.call + " end\n");
        const ProcessResult r = run_nimbaro("run " + script + " --warn" + HEADLESS);
        EXPECT_EQ(r.status, 0) << c.call << "\n" << r.err;
        // An empty warning means the call is valid, and then standard error must hold nothing
        // whatever, not merely lack one message.
        if (*c.warning == 0) {
            EXPECT_EQ(r.err, "") << c.call;
            continue;
        }
        const std::string line = script + ":2: warning: " + c.warning;
        const size_t first = r.err.find(line);
        EXPECT_NE(first, std::string::npos) << c.call << "\n" << r.err;
        // A second search from just behind the first match must fail, as the loop ran the call
        // three times. If there was no first match, first + 1 wraps round to 0 and this search
        // finds nothing either, so only the check above reports it.
        EXPECT_EQ(r.err.find(line, first + 1), std::string::npos) << c.call << " twice:\n" << r.err;
    }
}

TEST(ArgumentWarnings, ChangeNothingTheDeviceDoes) {
    const std::string dir = scratch_folder("warn-same");
    // The script mixes absorbed arguments in mono and grey mode. It prints what g.save and
    // g.tstpixel return for an index and a page out of range, so a changed return value would show
    // in the console text and a changed drawing in the screenshot.
    write_text(
        dir + "/draw.lua",
        "g.pixl(3, 3, 1, 9)\ng.pixl(4, 4, 'x')\ng.ligne(1, 1, 30, 20)\ng.save(7, 1, 2)\n"
        "g.print(g.save(1, 400), g.tstpixel(1, 1, 8))\ng.setcolor(1)\ng.ligne(1, 1, 9, 9, 3, 1)\n"
        "g.letter(5, 5, 'hi')\ng.wait(10)\n");
    // Both runs use the same script and seed, which leaves --warn as the only difference apart
    // from the name of the screenshot.
    const ProcessResult plain = run_nimbaro("run " + dir + "/draw.lua --seed 1,2,3 --screenshot " +
                                            dir + "/plain.png" + HEADLESS);
    const ProcessResult warned =
        run_nimbaro("run " + dir + "/draw.lua --warn --seed 1,2,3 --screenshot " + dir +
                    "/warned.png" + HEADLESS);
    EXPECT_EQ(plain.status, warned.status);
    EXPECT_EQ(plain.out, warned.out);
    EXPECT_EQ(plain.err, "");
    // This proves that warnings were really given in the second run; without it the equal results
    // would say nothing about --warn.
    EXPECT_NE(warned.err, "");
    // The files are compared byte for byte, which is stricter than comparing the pixels.
    EXPECT_EQ(read_text(dir + "/plain.png"), read_text(dir + "/warned.png"));
}

}  // namespace
}  // namespace app
