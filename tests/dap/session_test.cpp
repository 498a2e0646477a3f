// nimbaro dap driven as an editor drives it, through its standard input and output.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include "dap_client.h"

namespace app::dap::testing {
namespace {

// Lines:            1..4: add; 5: total; 6..9: the loop drawing a dot a turn; 10: the end.
constexpr const char* COUNTING = R"(local function add(a, b)
  local s = a + b
  return s
end
local total = 0
for i = 1, 4 do
  g.pixl(i * 10, 5, 1)
  total = add(total, i) + g.random(3)
end
g.print("total ", total, "\r\n")
)";

// This test process's folder for its scripts, removed when the process ends.
const std::filesystem::path& scripts_root() {
    static const struct Root {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("nimbaro-dap-" + std::to_string(::getpid()));
        ~Root() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
    } root;
    return root.path;
}

std::string script_file(const std::string& test, const std::string& text) {
    const auto folder = scripts_root() / test;
    std::filesystem::create_directories(folder);
    const auto path = folder / (test.substr(0, 8) + ".lua");
    std::ofstream(path) << text;
    return path.string();
}

// A part of a message, null when any step of the path is missing: a message of the
// wrong shape fails the test's expectations instead of ending the test binary.
Json part(const Json& message, std::initializer_list<const char*> path) {
    const Json* at = &message;
    for (const char* name : path) {
        if (!at->is_object() || !at->contains(name)) return Json();
        at = &(*at)[name];
    }
    return *at;
}

// The values of a frame's locals by name, as the editor shows them.
std::map<std::string, std::string> locals_of(DapClient& dap, int frame_id = 1) {
    const Json scopes = dap.request("scopes", {{"frameId", frame_id}});
    std::map<std::string, std::string> out;
    for (const Json& scope : part(scopes, {"body", "scopes"})) {
        if (scope["name"] != "Locals") continue;
        const Json vars =
            dap.request("variables", {{"variablesReference", scope["variablesReference"]}});
        for (const Json& v : part(vars, {"body", "variables"})) out[v["name"]] = v["value"];
    }
    return out;
}

struct Top {
    std::string name;
    int line = -1;
};

Top top_frame(DapClient& dap) {
    const Json trace = dap.request("stackTrace", {{"threadId", 1}});
    const Json frames = part(trace, {"body", "stackFrames"});
    if (!frames.is_array() || frames.empty()) return {};
    return {frames[0].value("name", ""), frames[0].value("line", -1)};
}

// Waits for a stop; its reason ("" when none came).
std::string stop_reason(DapClient& dap) {
    const Json stop = dap.event("stopped");
    return part(stop, {"body", "reason"}).is_string()
               ? part(stop, {"body", "reason"}).get<std::string>()
               : "";
}

std::string memory(DapClient& dap, const std::string& where, int count) {
    const Json read = dap.request("readMemory", {{"memoryReference", where}, {"count", count}});
    const Json data = part(read, {"body", "data"});
    return data.is_string() ? data.get<std::string>() : "";
}

TEST(DapSession, BreakpointStopsOnItsLineWithTheLocalsOfEachCall) {
    const std::string program = script_file("breakpoint", COUNTING);
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {2}));
    for (int call = 1; call <= 4; ++call) {
        ASSERT_EQ(stop_reason(dap), "breakpoint") << "call " << call;
        const Top top = top_frame(dap);
        EXPECT_EQ(top.line, 2);
        EXPECT_EQ(top.name, "add");
        const auto locals = locals_of(dap);
        EXPECT_EQ(locals.at("b"), std::to_string(call));
        EXPECT_EQ(locals.count("s"), 0u) << "s is not live before its line ran";
        EXPECT_EQ(dap.request("continue", {{"threadId", 1}})["success"], true);
    }
    EXPECT_EQ(part(dap.event("exited"), {"body", "exitCode"}), 0);
    EXPECT_FALSE(dap.event("terminated").is_null());
    EXPECT_NE(dap.output().find("total "), std::string::npos) << dap.output();
    EXPECT_EQ(dap.request("disconnect")["success"], true);
    EXPECT_EQ(dap.finish(), 0);
}

TEST(DapSession, StepsLandOnTheExpectedLines) {
    struct Case {
        int breakpoint;
        const char* step;
        int line;
        const char* function;
    };
    const Case cases[] = {
        {8, "stepIn", 2, "add"},       // into the call
        {2, "next", 3, "add"},         // the next line of the same function
        {3, "next", 8, "main chunk"},  // over the return: back in the caller
        {2, "stepOut", 8, "main chunk"},
        {7, "next", 8, "main chunk"},  // over the call of a device function
        {5, "next", 6, "main chunk"},
    };
    const std::string program = script_file("steps", COUNTING);
    for (const Case& c : cases) {
        DapClient dap;
        ASSERT_TRUE(dap.start(program, {c.breakpoint}));
        ASSERT_EQ(stop_reason(dap), "breakpoint");
        ASSERT_EQ(dap.request("setBreakpoints", {{"source", {{"path", program}}},
                                                 {"breakpoints", Json::array()}})["success"],
                  true);
        EXPECT_EQ(dap.request(c.step, {{"threadId", 1}})["success"], true);
        EXPECT_EQ(stop_reason(dap), "step") << c.step << " from " << c.breakpoint;
        const Top top = top_frame(dap);
        EXPECT_EQ(top.line, c.line) << c.step << " from " << c.breakpoint;
        EXPECT_EQ(top.name, c.function) << c.step << " from " << c.breakpoint;
    }
}

TEST(DapSession, StopOnEntryAndBackToTheStartWithoutBreakpoints) {
    const std::string program = script_file("entry", COUNTING);
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {}, {{"stopOnEntry", true}}));
    ASSERT_EQ(stop_reason(dap), "entry");  // add's closure, made on its "end" line
    EXPECT_EQ(top_frame(dap).line, 4);
    dap.request("next", {{"threadId", 1}});
    ASSERT_EQ(stop_reason(dap), "step");
    dap.request("next", {{"threadId", 1}});
    ASSERT_EQ(stop_reason(dap), "step");
    EXPECT_EQ(top_frame(dap).line, 6);
    dap.request("reverseContinue", {{"threadId", 1}});
    EXPECT_EQ(stop_reason(dap), "entry") << "no breakpoint before: back to the start";
    EXPECT_EQ(top_frame(dap).line, 4);
    EXPECT_EQ(dap.request("stepBack", {{"threadId", 1}})["success"], true);
    EXPECT_EQ(stop_reason(dap), "step") << "nothing ran before the first line";
    EXPECT_EQ(top_frame(dap).line, 4);
}

TEST(DapSession, NoDebugRunsPastBreakpoints) {
    const std::string program = script_file("nodebug", COUNTING);
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {2, 8}, {{"noDebug", true}}));
    EXPECT_FALSE(dap.event("exited").is_null());
    EXPECT_NE(dap.output().find("total "), std::string::npos);
}

TEST(DapSession, ConditionalBreakpointStopsOnlyWhenItsConditionHolds) {
    const std::string program = script_file("condition", COUNTING);
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {2}, {}, {"b == 3 or a > 100"}));
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    EXPECT_EQ(locals_of(dap).at("b"), "3");
    const Json sum = dap.request("evaluate", {{"expression", "a + b"}, {"frameId", 1}});
    EXPECT_EQ(sum["success"], true) << sum.dump();
    dap.request("continue", {{"threadId", 1}});
    EXPECT_FALSE(dap.event("exited").is_null()) << "no other call has b == 3";
}

TEST(DapSession, ErrorStopsAtTheFaultingLineBeforeTheDeviceReportsIt) {
    const std::string program = script_file("error", "local t = {}\nlocal n = 1\nn = n + t.x.y\n");
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {}));
    ASSERT_EQ(stop_reason(dap), "exception");
    EXPECT_EQ(top_frame(dap).line, 3);
    EXPECT_EQ(locals_of(dap).at("n"), "1");
    EXPECT_EQ(dap.output().find("error"), std::string::npos) << "the device has not reported it";
    // Back from the error: to the start of the faulting line, not the line before it.
    dap.request("stepBack", {{"threadId", 1}});
    ASSERT_EQ(stop_reason(dap), "step");
    EXPECT_EQ(top_frame(dap).line, 3);
    dap.request("continue", {{"threadId", 1}});
    ASSERT_EQ(stop_reason(dap), "exception");
    dap.request("continue", {{"threadId", 1}});
    EXPECT_EQ(part(dap.event("exited"), {"body", "exitCode"}), 3) << "as nimbaro run says it";
    EXPECT_NE(dap.output().find(":3:"), std::string::npos) << dap.output();
}

TEST(DapSession, ErrorFilterOffLetsTheDeviceReportTheError) {
    const std::string program = script_file("errorsoff", "local t = {}\nlocal n = t.x.y\n");
    DapClient dap;
    ASSERT_EQ(part(dap.request("initialize", {{"adapterID", "nimbaro"}}), {"success"}), true);
    ASSERT_EQ(part(dap.request("launch", {{"program", program}}), {"success"}), true);
    ASSERT_EQ(
        part(dap.request("setExceptionBreakpoints", {{"filters", Json::array()}}), {"success"}),
        true);
    ASSERT_EQ(part(dap.request("configurationDone"), {"success"}), true);
    EXPECT_FALSE(dap.event("exited").is_null());
    EXPECT_NE(dap.output().find(":2:"), std::string::npos) << dap.output();
}

// Stepping back runs the script again from its start: it must land on the very state of
// the first pass, and going forward from there again too.
TEST(DapSession, StepBackAndForwardReproduceLocalsScreenAndMemory) {
    const std::string program = script_file("stepback", COUNTING);
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {8}));
    struct State {
        Top top;
        std::map<std::string, std::string> locals;
        std::string screen, all;
        bool operator==(const State& o) const {
            return top.line == o.top.line && top.name == o.top.name && locals == o.locals &&
                   screen == o.screen && all == o.all;
        }
        // What differs from `o`, for the failure message.
        std::string against(const State& o) const {
            std::string out;
            if (top.line != o.top.line || top.name != o.top.name)
                out += " place " + top.name + ":" + std::to_string(top.line) + " vs " + o.top.name +
                       ":" + std::to_string(o.top.line);
            if (locals != o.locals) out += " locals";
            if (screen != o.screen) out += " screen";
            if (all != o.all) {
                size_t at = 0;
                while (at < all.size() && at < o.all.size() && all[at] == o.all[at]) ++at;
                out += " memory (base64 from " + std::to_string(at) + ")";
            }
            return out;
        }
    };
    const auto state = [&dap] {
        return State{top_frame(dap), locals_of(dap), memory(dap, "screen", 1024),
                     memory(dap, "0", 1 << 20)};
    };
    for (int hit = 1; hit <= 3; ++hit) {
        ASSERT_EQ(stop_reason(dap), "breakpoint");
        if (hit < 3) dap.request("continue", {{"threadId", 1}});
    }
    // The first pass, line by line from the third call: into add and back out.
    std::vector<State> lines{state()};
    ASSERT_EQ(lines[0].locals.at("i"), "3");
    ASSERT_FALSE(lines[0].screen.empty());
    for (int step = 1; step <= 3; ++step) {
        dap.request("stepIn", {{"threadId", 1}});
        ASSERT_EQ(stop_reason(dap), "step");
        lines.push_back(state());
        EXPECT_FALSE(lines[size_t(step)] == lines[size_t(step) - 1]) << "step " << step;
    }
    // Back to the start of each line that ran before, then forward again.
    for (size_t at = lines.size() - 1; at > 0; --at) {
        EXPECT_EQ(dap.request("stepBack", {{"threadId", 1}})["success"], true);
        ASSERT_EQ(stop_reason(dap), "step");
        const State back = state();
        EXPECT_TRUE(back == lines[at - 1])
            << "back to line " << at - 1 << ":" << back.against(lines[at - 1]);
    }
    for (size_t at = 1; at < lines.size(); ++at) {
        dap.request("stepIn", {{"threadId", 1}});
        ASSERT_EQ(stop_reason(dap), "step");
        const State again = state();
        EXPECT_TRUE(again == lines[at])
            << "forward to line " << at << ":" << again.against(lines[at]);
    }
    const State& third = lines[0];

    // Back to the previous breakpoint: the second hit, as it was.
    EXPECT_EQ(dap.request("reverseContinue", {{"threadId", 1}})["success"], true);
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    const State previous = state();
    EXPECT_TRUE(previous == third)
        << "the last breakpoint before the current moment:" << previous.against(third);
    EXPECT_EQ(dap.request("reverseContinue", {{"threadId", 1}})["success"], true);
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    EXPECT_EQ(locals_of(dap).at("i"), "2");

    // The console text of the re-runs is not sent again.
    dap.request("setBreakpoints",
                {{"source", {{"path", program}}}, {"breakpoints", Json::array()}});
    dap.request("continue", {{"threadId", 1}});
    EXPECT_FALSE(dap.event("exited").is_null());
    const std::string out = dap.output();
    EXPECT_EQ(out.find("total "), out.rfind("total ")) << out;
}

// A re-run starts from the store as the launch found it, and the store is written back
// once, when the script ends: a count of runs kept in a save slot goes up by one.
TEST(DapSession, ReRunsStartFromTheStoreAsItWasAndItsSavesAreKeptOnce) {
    const std::string program = script_file(
        "saves", "local played = g.save(1, 6)\ng.save(1, 6, played + 1)\nlocal z = 0\n");
    const std::string store = std::filesystem::path(program).parent_path() / "games.store";
    std::filesystem::remove(store);
    ASSERT_EQ(std::system((std::string(NIMBARO_EXE) + " store new " + store).c_str()), 0);
    DapClient dap;
    ASSERT_TRUE(dap.start(program, {3}, {{"store", store}}));
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    dap.request("stepBack", {{"threadId", 1}});
    ASSERT_EQ(stop_reason(dap), "step");
    EXPECT_EQ(top_frame(dap).line, 2);
    EXPECT_EQ(locals_of(dap).at("played"), "0") << "the re-run saw the store of the launch";
    dap.request("continue", {{"threadId", 1}});
    EXPECT_EQ(stop_reason(dap), "breakpoint") << "breakpoints stop again after a step back";
    dap.request("continue", {{"threadId", 1}});
    EXPECT_FALSE(dap.event("exited").is_null());
    dap.request("disconnect");
    EXPECT_EQ(dap.finish(), 0);
    const std::string saves = std::string(NIMBARO_EXE) + " store saves " + store + " 1";
    FILE* listing = ::popen(saves.c_str(), "r");
    ASSERT_NE(listing, nullptr);
    char line[64];
    std::string sixth;
    for (int i = 1; i <= 6 && std::fgets(line, sizeof line, listing); ++i) sixth = line;
    ::pclose(listing);
    EXPECT_EQ(sixth, "1\n");
}

// The editor's leaving ends the run wherever it is, and what the script saved so far is
// in the store afterwards, as when a user stops nimbaro run: leaving while the script
// waits, while it is stopped, by the end of the editor's input, and by a stop signal.
TEST(DapSession, LeavingMidRunKeepsTheSavesMadeSoFar) {
    enum class Leave { Disconnect, InputEnds, Terminate };
    const struct {
        const char* name;
        Leave how;
        std::vector<int> breakpoints;
        int status;
    } cases[] = {
        {"disconnect while waiting", Leave::Disconnect, {}, 0},
        {"disconnect while stopped", Leave::Disconnect, {4}, 0},
        {"input ends while waiting", Leave::InputEnds, {}, 0},
        {"SIGTERM while waiting", Leave::Terminate, {}, 143},
        {"SIGTERM while stopped", Leave::Terminate, {4}, 143},
    };
    const std::string program =
        script_file("leaving",
                    "g.save(1, 1, 7)\ng.print(\"saved\\r\\n\")\nlocal n = 0\n"
                    "while true do\n  n = n + 1\n  g.wait(50)\nend\n");
    const std::string store = std::filesystem::path(program).parent_path() / "games.store";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(store);
        ASSERT_EQ(std::system((std::string(NIMBARO_EXE) + " store new " + store).c_str()), 0);
        DapClient dap;
        ASSERT_TRUE(dap.start(program, c.breakpoints, {{"store", store}}));
        if (!c.breakpoints.empty()) {
            ASSERT_EQ(stop_reason(dap), "breakpoint");
        } else {
            while (dap.output().find("saved") == std::string::npos) {
                ASSERT_FALSE(dap.event("output").is_null()) << dap.output();
            }
        }
        if (c.how == Leave::Disconnect) {
            EXPECT_EQ(dap.request("disconnect")["success"], true);
        }
        if (c.how == Leave::Terminate) dap.send_signal(SIGTERM);
        EXPECT_EQ(dap.finish(), c.status);
        const std::string saves = std::string(NIMBARO_EXE) + " store saves " + store + " 1";
        FILE* listing = ::popen(saves.c_str(), "r");
        ASSERT_NE(listing, nullptr);
        char line[64] = "";
        const bool read = std::fgets(line, sizeof line, listing) != nullptr;
        ::pclose(listing);
        EXPECT_TRUE(read);
        EXPECT_STREQ(line, "7\n");
    }
}

// Scripted keys are the run's key timeline: a re-run plays them at the same moments, so
// a script that reads keys steps back onto the same state.
TEST(DapSession, ReRunPlaysTheKeysAtTheSameMoments) {
    const std::string program = script_file(
        "keys",
        "local presses = 0\nfor t = 1, 30 do\n  if __dev.key(5) then presses = presses + 1 end\n"
        "  g.wait(1)\nend\nlocal seen = presses\n");
    DapClient dap;
    ASSERT_TRUE(
        dap.start(program, {6}, {{"keys", "wait 300; press CONFIRM; wait 400; release CONFIRM"}}));
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    const std::string presses = locals_of(dap).at("presses");
    EXPECT_NE(presses, "0");
    dap.request("stepBack", {{"threadId", 1}});
    ASSERT_EQ(stop_reason(dap), "step");
    dap.request("stepIn", {{"threadId", 1}});
    EXPECT_EQ(stop_reason(dap), "breakpoint") << "the step ends on the breakpoint's line";
    EXPECT_EQ(top_frame(dap).line, 6);
    EXPECT_EQ(locals_of(dap).at("presses"), presses);
}

// Requests that reach a running script: a pause stops it wherever it is, also one sent
// before it started; a disconnect ends it, and so does the end of the editor's input.
TEST(DapSession, RunningScriptIsPausedOrLeft) {
    const std::string program =
        script_file("running", "local n = 0\nwhile true do\n  n = n + 1\nend\n");
    {
        DapClient dap;
        ASSERT_TRUE(dap.start(program, {}));
        EXPECT_EQ(dap.request("pause", {{"threadId", 1}})["success"], true);
        ASSERT_EQ(stop_reason(dap), "pause");
        const int line = top_frame(dap).line;
        EXPECT_TRUE(line >= 1 && line <= 4) << line;  // the pause may come before the loop
        const Json counted =
            dap.request("evaluate", {{"expression", "n == nil or n >= 0"}, {"frameId", 1}});
        EXPECT_EQ(part(counted, {"body", "result"}), "true") << counted.dump();
        dap.request("continue", {{"threadId", 1}});
        EXPECT_EQ(dap.request("disconnect")["success"], true);
        EXPECT_EQ(dap.finish(), 0);
    }
    {
        DapClient dap;
        ASSERT_TRUE(dap.start(program, {}));
        EXPECT_EQ(dap.finish(), 0) << "the input's end ends a running script";
    }
    {
        // The editor's pause right behind its configurationDone, before the script runs.
        DapClient dap;
        ASSERT_TRUE(dap.prepare(program, {}));
        const int64_t configured = dap.send("configurationDone");
        EXPECT_EQ(dap.request("pause", {{"threadId", 1}})["success"], true);
        EXPECT_EQ(dap.response(configured)["success"], true);
        EXPECT_EQ(stop_reason(dap), "pause");
    }
}

TEST(DapSession, MalformedInputIsAnsweredAndTheAdapterStaysUp) {
    struct Case {
        const char* name;
        std::string bytes;
        int64_t seq;       // the request answered with an error; 0: a complaint in the output
        const char* text;  // in the error's message or the output
    };
    const std::string huge(20u << 20, ' ');
    const std::string big_request = frame_message(
        R"({"seq":93,"type":"request","command":"evaluate","arguments":{"expression":")" +
        std::string(5u << 20, 'x') + "\"}}");
    const Case cases[] = {
        {"bad header", "Content-Length: many\r\n\r\n", 0, "not a length"},
        {"no length", "X-Other: 1\r\n\r\n", 0, "without Content-Length"},
        {"bad JSON", frame_message("{\"seq\": 1, "), 0, "not JSON"},
        {"not an object", frame_message("[]"), 0, "not a JSON object"},
        {"unknown command", frame_message(R"({"seq":90,"type":"request","command":"fly"})"), 90,
         "unknown command"},
        {"wrong argument type",
         frame_message(
             R"({"seq":91,"type":"request","command":"launch","arguments":{"program":7}})"),
         91, "\"program\" must be a string"},
        {"arguments not an object",
         frame_message(R"({"seq":92,"type":"request","command":"scopes","arguments":"x"})"), 92,
         "must be an object"},
        {"several megabytes, answered", big_request, 93, "not stopped"},
        {"too large", frame_message(huge), 0, "larger than"},
    };
    DapClient dap;
    for (const Case& c : cases) {
        dap.send_bytes(c.bytes);
        const Json threads = dap.request("threads");
        ASSERT_FALSE(threads.is_null()) << c.name << ": the adapter no longer answers";
        ASSERT_EQ(part(threads, {"success"}), true) << c.name;
        if (c.seq) {
            const Json answer = dap.response(c.seq);
            EXPECT_EQ(part(answer, {"success"}), false) << c.name;
            EXPECT_NE(answer.value("message", "").find(c.text), std::string::npos)
                << c.name << ": " << answer.dump();
        } else {
            EXPECT_NE(dap.output().find(c.text), std::string::npos)
                << c.name << ": " << dap.output();
        }
    }
    EXPECT_EQ(dap.request("disconnect")["success"], true);
    EXPECT_EQ(dap.finish(), 0);
}

// Requests with arguments of the wrong type or out of range, sent while stopped and after
// the run went on: each gets a response (an error, or an empty or cut answer) and the
// adapter stays up and keeps debugging.
TEST(DapSession, HostileRequestArgumentsAreAnswered) {
    const std::string program = script_file("hostile", COUNTING);
    DapClient dap;
    // A step back before anything ran has nowhere to go: answered, not followed.
    const Json early = dap.request("stepBack", {{"threadId", 1}});
    EXPECT_FALSE(early.is_null());
    ASSERT_TRUE(dap.start(program, {2}));
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    const Json scopes = dap.request("scopes", {{"frameId", 1}});
    const Json all_scopes = part(scopes, {"body", "scopes"});
    ASSERT_TRUE(all_scopes.is_array() && !all_scopes.empty()) << scopes.dump();
    const Json locals_ref = all_scopes[0]["variablesReference"];
    struct Case {
        const char* command;
        Json arguments;
    };
    const std::string deep = std::string(100000, '(') + "1" + std::string(100000, ')');
    const Case cases[] = {
        {"variables", {{"variablesReference", 999999}}},
        {"variables", {{"variablesReference", -1}}},
        {"variables", {{"variablesReference", "x"}}},
        {"variables", {{"variablesReference", 1e300}}},
        {"scopes", {{"frameId", 424242}}},
        {"scopes", {{"frameId", -5}}},
        {"stackTrace", {{"threadId", "one"}, {"levels", -3}}},
        {"evaluate", {{"expression", 12}}},
        {"evaluate", {{"expression", deep}}},
        {"evaluate", {{"expression", "a .. {}"}}},
        {"evaluate", {{"expression", "a.b.c"}, {"frameId", 77}}},
        {"readMemory", {{"memoryReference", "0xFFFFF"}, {"count", 64}}},
        {"readMemory", {{"memoryReference", "0x100000"}, {"count", 16}}},
        {"readMemory", {{"memoryReference", "-1"}, {"count", 16}}},
        {"readMemory", {{"memoryReference", "0x0"}, {"count", -16}}},
        {"readMemory", {{"memoryReference", "0x0"}, {"count", 4000000000LL}}},
        {"readMemory", {{"memoryReference", "0x0"}, {"count", 16}, {"offset", -99999999}}},
        {"readMemory", {{"memoryReference", "nowhere"}, {"count", 16}}},
        {"readMemory", {{"memoryReference", 5}, {"count", "16"}}},
        {"setBreakpoints",
         {{"source", {{"path", "/never/loaded.lua"}}}, {"breakpoints", {{{"line", 3}}}}}},
        {"setBreakpoints", {{"source", {{"path", program}}}, {"breakpoints", "all"}}},
        {"setBreakpoints",
         {{"source", {{"path", program}}},
          {"breakpoints", {{{"line", -4}}, {{"line", 1 << 30}}, {{"line", "2"}}}}}},
        {"setBreakpoints",
         {{"source", {{"path", program}}}, {"breakpoints", {{{"line", 2}, {"condition", deep}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.arguments.dump().substr(0, 120));
        const Json answer = dap.request(c.command, c.arguments);
        ASSERT_FALSE(answer.is_null()) << "the adapter no longer answers";
        ASSERT_EQ(part(dap.request("threads"), {"success"}), true);
    }
    // A condition that does not parse is told at once.
    const Json unparsed = dap.request(
        "setBreakpoints",
        {{"source", {{"path", program}}}, {"breakpoints", {{{"line", 2}, {"condition", "b >"}}}}});
    EXPECT_NE(unparsed.dump().find("condition 'b >': unexpected end of expression"),
              std::string::npos)
        << unparsed.dump();
    // Put the breakpoint back on line 2, then go on: the reference from the first stop is
    // stale at the second.
    dap.request("setBreakpoints",
                {{"source", {{"path", program}}}, {"breakpoints", {{{"line", 2}}}}});
    EXPECT_EQ(dap.request("continue", {{"threadId", 1}})["success"], true);
    ASSERT_EQ(stop_reason(dap), "breakpoint");
    const Json stale = dap.request("variables", {{"variablesReference", locals_ref}});
    ASSERT_FALSE(stale.is_null());
    EXPECT_EQ(locals_of(dap).at("b"), "2");
    dap.request("setBreakpoints",
                {{"source", {{"path", program}}}, {"breakpoints", Json::array()}});
    EXPECT_EQ(dap.request("continue", {{"threadId", 1}})["success"], true);
    EXPECT_EQ(part(dap.event("exited"), {"body", "exitCode"}), 0);
    EXPECT_EQ(dap.request("disconnect")["success"], true);
    EXPECT_EQ(dap.finish(), 0);
}

}  // namespace
}  // namespace app::dap::testing
