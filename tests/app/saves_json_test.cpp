// Save slots as JSON: what saves_to_json writes reads back bit for bit, malformed text
// is refused with where it is wrong, and the store commands round-trip a store's slots.

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "app/store/saves_json.h"
#include "nimbaro_process.h"

namespace app {
namespace {

using testing_support::read_text;
using testing_support::run_nimbaro;
using testing_support::scratch_folder;
using testing_support::write_text;

// The comparison goes through the bits because == would fail on the NaN, which equals nothing, and
// would pass a -0.0 that came back as 0.0.
TEST(SavesJson, WhatIsWrittenReadsBackBitForBit) {
    std::vector<float> numbers(256);
    // The ramp runs from -3.0 to about 22.5 in steps of 0.1, most of which a float cannot hold
    // exactly, so a writer that drops digits shows up here.
    for (size_t i = 0; i < numbers.size(); ++i) numbers[i] = float(i) * 0.1f - 3.0f;
    numbers[1] = std::numeric_limits<float>::quiet_NaN();
    numbers[2] = -std::numeric_limits<float>::infinity();
    // This is the largest finite float: text rounded upwards could read back as infinity.
    numbers[3] = 3.4028235e38f;
    numbers[4] = -0.0f;
    numbers[5] = 1e-45f;  // the smallest denormal
    // Slot 1 is absent while slot 3 is present and all zeros, and the text has to keep the two
    // apart.
    const SaveSlots slots{std::nullopt, numbers, std::vector<float>(256, 0.0f)};
    const auto back = saves_from_json(saves_to_json(slots));
    ASSERT_TRUE(back.ok()) << back.fault().message;
    EXPECT_FALSE((*back)[0]);
    ASSERT_TRUE((*back)[1]);
    for (size_t i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(std::bit_cast<uint32_t>((*(*back)[1])[i]), std::bit_cast<uint32_t>(numbers[i]))
            << i;
    EXPECT_EQ((*back)[2], slots[2]);
}

TEST(SavesJson, MalformedTextIsRefusedWithItsPlace) {
    // The loop adds 255 ones to the first, giving exactly 256. The last two cases then get past
    // the length check and fail only on what follows the array.
    std::string ones = "[1";
    for (int i = 1; i < 256; ++i) ones += ",1";
    ones += "]";
    const std::pair<std::string, std::string> cases[] = {
        {"", "expected an object"},
        {"[1]", "expected an object"},
        {"{\"4\": null}", "slot name \"1\", \"2\" or \"3\""},
        {"{\"1\": [1, 2]}", "slot 1 has 2 numbers, not 256"},
        {"{\"1\": [1, \"x\"]}", "slot 1: not a number"},
        {"{\"1\": 5}", "slot 1 is not an array"},
        {"{\"1\": null, \"1\": null}", "slot 1 given twice"},
        {"{\"2\": " + ones + "} x", "text after the object"},
        {"{\"2\": " + ones, "expected , or }"},
    };
    for (const auto& [text, why] : cases) {
        const auto slots = saves_from_json(text);
        ASSERT_FALSE(slots.ok()) << text;
        EXPECT_NE(slots.fault().message.find(why), std::string::npos)
            << text.substr(0, 40) << ": " << slots.fault().message;
    }
    // The same array with its brace closed is accepted, so the last two refusals come from the
    // ending and not from the array.
    EXPECT_TRUE(saves_from_json("{\"2\": " + ones + "}").ok());
    EXPECT_TRUE(saves_from_json(" { } ").ok());
}

TEST(SavesJson, StoreCommandsRoundTripTheSlots) {
    const std::string dir = scratch_folder("saves-json");
    const std::string store = dir + "/s.store";
    ASSERT_EQ(run_nimbaro("store new " + store).status, 0);
    // The script counts slots and indexes from 1, the C++ side from 0: g.save(2, 3, 1.25) is read
    // below as [1][2], and index 256 is the last, [255].
    write_text(dir + "/keep.lua", "g.save(2, 3, 1.25)\ng.save(1, 256, -7)\n");
    ASSERT_EQ(run_nimbaro("run " + dir + "/keep.lua --store " + store + " --display none").status,
              0);

    const std::string json = run_nimbaro("store saves " + store + " --json").out;
    auto slots = saves_from_json(json);
    ASSERT_TRUE(slots.ok()) << json;
    EXPECT_EQ((*(*slots)[1])[2], 1.25f);
    EXPECT_EQ((*(*slots)[0])[255], -7.0f);

    // Changed and written back, through a file and through standard input.
    (*(*slots)[2])[0] = 3.5f;
    write_text(dir + "/changed.json", saves_to_json(*slots));
    ASSERT_EQ(run_nimbaro("store load-saves " + store + " " + dir + "/changed.json").status, 0);
    EXPECT_EQ(run_nimbaro("store saves " + store + " --json").out, saves_to_json(*slots));
    // The "-" in place of a file name makes load-saves read standard input. NIMBARO_EXE is a
    // string literal that joins its neighbours at compile time.
    const std::string piped =
        "cat " + dir + "/changed.json | " NIMBARO_EXE " store load-saves " + store + " -";
    EXPECT_EQ(std::system(piped.c_str()), 0);
    EXPECT_EQ(run_nimbaro("store saves " + store + " 3").out.substr(0, 4), "3.5\n");

    // A bad file changes nothing.
    write_text(dir + "/bad.json", "{\"1\": [1, 2, 3]}");
    const auto bad = run_nimbaro("store load-saves " + store + " " + dir + "/bad.json");
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("bad.json: JSON at character"), std::string::npos) << bad.err;
    // The bad file holds 3 numbers instead of 256, and the slots must still be those of the last
    // good load.
    EXPECT_EQ(run_nimbaro("store saves " + store + " --json").out, saves_to_json(*slots));
}

}  // namespace
}  // namespace app
