// The standard library subset, as scripts see it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "interpreter/stdlib/stdlib.h"
#include "ldevheap.h"
#include "lua_chunks.h"

namespace interpreter {
namespace {

using testing::run_script;

// A script and the text run_script must give for it. A failing script is written as "error: " and
// its message without the position.
struct Case {
    const char* script;
    const char* result;
};

// Each test gets a state of its own, made with the fixture and closed in TearDown. The cases
// within one test share that state, so globals, collector settings and a memory limit carry over
// from one case to the next; scripts therefore use locals, and a case that sets a tight limit
// lifts it again.
class Library : public ::testing::Test {
  protected:
    void TearDown() override { lua_close(L); }
    void check(std::initializer_list<Case> cases) {
        for (const Case& c : cases) EXPECT_EQ(run_script(L, c.script), c.result) << c.script;
    }
    lua_State* L = testing::new_library_state();
};

TEST_F(Library, GlobalsAreOnlyTheLibraryTables) {
    // Traversal order is the table's own; compare as a set.
    const std::string names =
        run_script(L, "local s = '' for k in lib.pairs(_G) do s = s .. k .. ',' end return s");
    for (const char* name : {"_G,", "lib,", "table,", "string,"})
        EXPECT_NE(names.find(name), std::string::npos) << names;
    // Each key adds one comma, so four commas together with the four names found above leave no
    // room for a fifth global.
    EXPECT_EQ(std::count(names.begin(), names.end(), ','), 4) << names;
    check({
        {"return lib.tostring(_G._G == _G)", "true"},
        {"return pairs({})", "error: attempt to call global 'pairs' (a nil value)"},
        {"return lib.tostring(print)", "nil"},
        {"return lib.tostring(string.format)", "nil"},
        {"return lib.tostring(setmetatable)", "nil"},
        {"return lib.tostring(lib.print)", "nil"},
    });
}

// A size is looked up in three places in turn. A numeric field n that is not negative wins; n = -1
// or n = '3' is passed over. Next comes the size recorded by setn or insert, and last the border
// of the table itself.
TEST_F(Library, TableSizesFollowFieldNThenLuaSizesThenTheBorder) {
    // With n = 3 and five elements, insert writes at 4, over 'd', and raises n to 4, giving "x4";
    // remove takes 'c' from 3 and lowers n to 2. In the LUA_SIZES case the first insert records
    // size 1 and the direct store to t[5] does not change it, so 9 lands at index 2. table.maxn
    // ignores all this and looks at the keys: of 1, 2, 10 and -4 the largest is 10, and the result
    // does not go below 0.
    check({
        {"return table.getn({1, 2, 3})", "3"},
        {"return table.getn({n = 3})", "3"},
        {"return table.getn({n = -1, 1, 2})", "2"},
        {"return table.getn({n = '3', 1})", "1"},
        {"local t = {} table.setn(t, 7) return table.getn(t)", "7"},
        {"local t = {n = 1} table.setn(t, 7) return t.n", "7"},
        {"local t = {1, 2} return lib.tostring(table.setn(t, 5) == t)", "true"},
        // The size recorded in LUA_SIZES wins over the border.
        {"local t = {} table.insert(t, 1) t[5] = 5 table.insert(t, 9) return t[2]", "9"},
        {"local t = {n = 3, 'a', 'b', 'c', 'd', 'e'} table.insert(t, 'x') return t[4] .. t.n",
         "x4"},
        {"local t = {n = 3, 'a', 'b', 'c', 'd', 'e'} return table.remove(t) .. t.n .. "
         "lib.tostring(t[3])",
         "c2nil"},
        {"local t = {n = 2, 1, 2, 3} local a, b, c = lib.unpack(t) return lib.tostring(c)", "nil"},
        {"return table.maxn({1, 2, [10] = 3, [-4] = 1, x = 5})", "10"},
        {"return table.maxn({})", "0"},
    });
}

// Inserting past the end stretches the size to the position given: position 4 in a table of one
// makes the size 4. Removing outside the table, or from an empty one, returns no value at all
// rather than nil, which is why those cases count the results.
TEST_F(Library, InsertAndRemove) {
    // In the last case the elements 1 to 9 and 12 with a size of 12 all move down by one: t[1]
    // becomes 2, t[8] becomes 9, the hole at 10 moves to 9, and 12 moves to 11. Index 12 is
    // cleared and the size falls to 11. A move that stopped at the first hole would leave 12 where
    // it was.
    check({
        {"local t = {1, 2, 3} table.insert(t, 1, 0) return t[1] .. t[2] .. t[4]", "013"},
        {"local t = {1} table.insert(t, 4, 'x') return table.getn(t) .. t[4]", "4x"},
        {"local t = {} table.insert(t, 1, 2, 3)", "error: wrong number of arguments to 'insert'"},
        {"table.insert()", "error: bad argument #1 to 'insert' (table expected, got novl)"},
        {"local t = {1, 2, 3} return table.remove(t, 1) .. t[1] .. t[2] .. lib.tostring(t[3])",
         "123nil"},
        {"local function count(...) local t = {...} return table.getn(t) end "
         "return count(table.remove({1, 2}, 5)) .. count(table.remove({}))",
         "00"},

        // Elements partly in the array part and partly in the hash part, and moves that
        // pass holes: every element moves, raw, whatever part holds it.
        {"local t = {1, 2, 3} t[4] = 4 t[5] = 5 table.insert(t, 2, 'x') "
         "return t[1] .. t[2] .. t[3] .. t[6] .. table.getn(t)",
         "1x256"},
        {"local t = {} for i = 1, 9 do t[i] = i end t[12] = 12 table.setn(t, 12) "
         "table.remove(t, 1) return t[1] .. t[8] .. lib.tostring(t[9]) .. t[11] .. "
         "lib.tostring(t[12]) .. table.getn(t)",
         "29nil12nil11"},
    });
}

// The size decides what is copied, not the contents: n = 1 gives the keys 1 and 2, so 'c' at 3 is
// left out, and so is a named key such as x. Inner tables are shared with the original.
TEST_F(Library, ShallowCopyTakesIntegerKeysUpToOnePastTheSize) {
    check({
        {"local c = table.copy({1, 2, x = 3}, 'shallow') return c[1] .. c[2] .. lib.tostring(c.x)",
         "12nil"},
        {"local c = table.copy({n = 1, 'a', 'b', 'c'}, 'shallow') return c[1] .. c[2] .. "
         "lib.tostring(c[3])",
         "abnil"},
        {"local s = {} local c = table.copy({s}, 'shallow') return lib.tostring(c[1] == s)",
         "true"},
    });
}

// A table reached twice must give the same copy both times, which keeps a and b equal and lets a
// cycle end at the copy instead of running on. The globals table is passed through as it is. A
// table used as a key also stays the original, since c[k] is found with the old k. A nil mode
// counts as no mode and means a deep copy.
TEST_F(Library, DeepCopyKeepsSharingCyclesAndTheGlobals) {
    check({
        {"local s = {1} local c = table.copy({a = s, b = s}) "
         "return lib.tostring(c.a == c.b) .. lib.tostring(c.a ~= s) .. c.a[1]",
         "truetrue1"},
        {"local t = {} t.self = t local c = table.copy(t) return lib.tostring(c.self == c and c ~= "
         "t)",
         "true"},
        {"local c = table.copy({g = _G}) return lib.tostring(c.g == _G)", "true"},
        {"local k = {} local c = table.copy({[k] = 1}) return c[k]", "1"},
        {"local c = table.copy({x = {y = {z = 'deep'}}}, nil) return c.x.y.z", "deep"},
        {"table.copy({}, 'full')", "error: bad argument #2 to 'copy' (invalid option 'full')"},
        {"table.copy(5)", "error: bad argument #1 to 'copy' (table expected, got number)"},
    });
}

TEST_F(Library, DeepCopyGivesEveryCopiedTableACopyOfItsMetatable) {
    // Scripts cannot set metatables; a host-made one shows the copy.
    ASSERT_EQ(run_script(L, "return 1"), "1");
    // The function, then t and its metatable go on the stack, above the library table that stays
    // at the bottom until lua_settop.
    lua_getglobal(L, "table");
    lua_getfield(L, -1, "copy");
    lua_newtable(L);  // t
    lua_newtable(L);  // its metatable
    lua_pushliteral(L, "marked");
    lua_setfield(L, -2, "tag");
    lua_pushvalue(L, -1);
    lua_setfield(L, -2, "__index");  // the metatable refers to itself
    lua_setmetatable(L, -2);
    // lua_setfield pops the value it stores, so a second reference is pushed for the global and t
    // itself remains as the argument of the call.
    lua_pushvalue(L, -1);
    lua_setfield(L, LUA_GLOBALSINDEX, "original");
    // This call is not protected: an error in the copy would end in Lua's panic function and not
    // in a failed expectation.
    lua_call(L, 1, 1);
    lua_setfield(L, LUA_GLOBALSINDEX, "copied");
    lua_settop(L, 0);
    // The copied table has no field of its own named tag, so the value can be found through
    // __index of its metatable alone.
    EXPECT_EQ(run_script(L, "return copied.tag"), "marked");
    // The metatable is a copy, and its self-reference points at the copy.
    lua_getfield(L, LUA_GLOBALSINDEX, "copied");
    ASSERT_TRUE(lua_getmetatable(L, -1));
    lua_getfield(L, LUA_GLOBALSINDEX, "original");
    lua_getmetatable(L, -1);
    // The stack now holds, from the bottom, the copied table, its metatable, the original and its
    // metatable. Index -1 is thus the original's metatable and -3 the copy's.
    EXPECT_FALSE(lua_rawequal(L, -1, -3));
    lua_getfield(L, -3, "__index");
    // The field just pushed moves everything down by one, so the copy's metatable, -3 a line ago,
    // is now -4.
    EXPECT_TRUE(lua_rawequal(L, -1, -4));
    lua_settop(L, 0);
}

// The variable top holds the start of the chain while t walks on, so the whole chain of 1000
// tables is copied. The copy must give up with an error pcall can catch, not exhaust the host's
// stack. lib.tostring uses the first result of pcall, the false, and ignores the message.
TEST_F(Library, DeepCopyOfAVeryDeepChainEndsInAnError) {
    const std::string result =
        run_script(L,
                   "local t = {} local top = t for i = 1, 1000 do t.next = {} t = t.next end "
                   "return lib.tostring(lib.pcall(table.copy, top))");
    EXPECT_EQ(result, "false");
}

// A NaN key equals nothing: each assignment stores an entry (it takes room like any other
// key) that neither a lookup nor a traversal finds; next() never hands one out, so a
// traversal cannot be left holding a key it could not continue from.
TEST_F(Library, NaNKeysStoreEntriesThatNoLookupOrTraversalFinds) {
    // In the rehash case 40 string keys and 40 integer keys are visited, and the values add up to
    // 2 * 820 = 1640; the 40 NaN entries add nothing. The memory case compares 16 NaN stores with
    // 16 fractional keys, which also go to the hash part, so both tables must grow by the same
    // number of bytes. The collector is stopped there because a collection between the counts
    // would spoil the differences.
    check({
        {"local t = {} t[0/0] = 1 t[0/0] = nil return lib.tostring(t[0/0]) .. ' went on'",
         "nil went on"},
        {"local t = {} t[0/0] = 1 return lib.tostring(lib.next(t))", "nil"},
        {"local t = {1, 2, x = 3} for i = 1, 5 do t[0/0] = i end "
         "local n = 0 for k in lib.pairs(t) do n = n + 1 end return n",
         "3"},
        // Rehashes carry the NaN entries along; sizes and the border ignore them.
        {"local t = {} for i = 1, 40 do t[0/0] = i t['k' .. i] = i t[i] = i end "
         "local n, s = 0, 0 for k, v in lib.pairs(t) do n = n + 1 s = s + v end "
         "return n .. ' ' .. s .. ' ' .. #t .. ' ' .. table.getn(t) .. ' ' .. table.maxn(t)",
         "80 1640 40 40 40"},
        {"local t = {a = 1, {}} t[0/0] = 2 local c = table.copy(t) "
         "local n = 0 for k in lib.pairs(c) do n = n + 1 end return n .. c.a",
         "21"},
        {"local t = {} t[0/0] = 1 return #t .. table.getn(t) .. table.maxn(t)", "000"},
        {"lib.collectgarbage('stop') local m0 = lib.collectgarbage('count') "
         "local a = {} for i = 1, 16 do a[0/0] = i end local m1 = lib.collectgarbage('count') "
         "local b = {} for i = 1, 16 do b[i + 0.5] = i end local m2 = lib.collectgarbage('count') "
         "lib.collectgarbage('restart') return lib.tostring(m1 - m0 == m2 - m1 and m1 - m0 > 100)",
         "true"},
        // A NaN given to next() by hand is not a key of the table.
        {"local t = {} t[0/0] = 1 return lib.next(t, 0/0)", "error: invalid key to 'next'"},
    });
}

// run_script keeps one result and strips the position, which shapes some expectations:
// lib.unpack({1, 2, 3}, 2) shows just the 2, and lib.error('placed') looks the same as with level
// 0. The next test looks at the position itself.
TEST_F(Library, BaseFunctions) {
    // Digits are read in the base given, with either case for letters: 'Zz' in base 36 is 35 * 36
    // + 35 = 1295. Spaces around a number are allowed, other trailing characters give nil. Numbers
    // print with six significant digits. ipairs stops at the first nil, so 'd' is not reached,
    // while unpack refuses 30000 results with an error even though the table is empty.
    check({
        {"return lib.tostring(lib.tonumber('ff', 16))", "255"},
        {"return lib.tostring(lib.tonumber('  1010  ', 2))", "10"},
        {"return lib.tostring(lib.tonumber('Zz', 36))", "1295"},
        {"return lib.tostring(lib.tonumber('12x', 16))", "nil"},
        {"return lib.tostring(lib.tonumber('0x10', 16))", "16"},
        {"return lib.tostring(lib.tonumber('0x10'))", "16"},
        {"return lib.tostring(lib.tonumber(' 12 '))", "12"},
        {"return lib.tostring(lib.tonumber('abc'))", "nil"},
        {"return lib.tostring(lib.tonumber({}))", "nil"},
        {"return lib.tonumber('8', 40)",
         "error: bad argument #2 to 'tonumber' (base out of range)"},
        {"return lib.tostring(nil) .. lib.tostring(true) .. lib.tostring(false)", "niltruefalse"},
        {"return lib.tostring(1 / 3)", "0.333333"},
        {"return lib.type({}) .. lib.type('') .. lib.type(1) .. lib.type(nil) .. "
         "lib.type(lib.type)",
         "tablestringnumbernilfunction"},
        {"return lib.type()", "error: bad argument #1 to 'type' (value expected)"},
        {"return lib.tostring(lib.rawequal('a', 'a')) .. lib.tostring(lib.rawequal({}, {}))",
         "truefalse"},
        {"local k, v = lib.next({5}) return k .. v", "15"},
        {"return lib.tostring(lib.next({}))", "nil"},
        {"local ok, e = lib.pcall(lib.error, 'x', 0) return lib.tostring(ok) .. e", "falsex"},
        {"local ok, e = lib.pcall(lib.error) return lib.tostring(e)", "nil"},
        {"local a, b = lib.pcall(function() return 7 end) return lib.tostring(a) .. b", "true7"},
        {"lib.assert(false)", "error: assertion failed!"},
        {"lib.assert(nil, 'mine')", "error: mine"},
        {"return lib.assert(3, 'unused')", "3"},
        {"lib.error('plain', 0)", "error: plain"},
        {"lib.error('placed')", "error: placed"},
        {"local s = '' for i, v in lib.ipairs({'a', 'b', nil, 'd'}) do s = s .. i .. v end return "
         "s",
         "1a2b"},
        {"local n = 0 for k, v in lib.pairs({1, 2, x = 3}) do n = n + v end return n", "6"},
        {"return lib.unpack({1, 2, 3}, 2)", "2"},
        {"local a, b = lib.unpack({1, 2, 3}, 2, 3) return a + b", "5"},
        {"return lib.unpack({}, 1, 30000)", "error: too many results to unpack"},
    });
}

TEST_F(Library, ErrorPutsThePositionOfItsLevelInFront) {
    const std::vector<uint8_t> chunk = testing::compile_chunk("\n\nlib.error('here')");
    ASSERT_EQ(luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "MAIN"),
              0);
    ASSERT_NE(lua_pcall(L, 0, 0, 0), 0);
    EXPECT_STREQ(lua_tostring(L, -1), "script.lua:3: here");
}

// tostring shows where the object lies in the data segment's heap.
TEST_F(Library, TostringShowsTheObjectsSixteenBitAddress) {
    const std::vector<uint8_t> chunk = testing::compile_chunk(
        "local a, b = {}, {} return a, b, lib.type, lib.tostring(a), lib.tostring(b), "
        "lib.tostring(lib.type), lib.tostring(a)");
    ASSERT_EQ(luaL_loadbuffer(L, reinterpret_cast<const char*>(chunk.data()), chunk.size(), "MAIN"),
              0);
    // Results 1 to 3 are the objects, 4 to 6 their texts in the same order, and 7 the text of the
    // first table once more. The objects stay on the Lua stack, so none is collected and its
    // address given to another while they are compared.
    ASSERT_EQ(lua_pcall(L, 0, 7, 0), 0) << lua_tostring(L, -1);
    const char* expected_type[] = {"table", "table", "function"};
    for (int i = 1; i <= 3; ++i) {
        const uint16_t address = ldev_device_address(L, i);
        // The address must lie within the part of the heap in use, from its start up to the
        // current break.
        EXPECT_GE(address, DEVICE_HEAP_START);
        EXPECT_LT(address, ldev_heap_break(L));
        char text[32];
        std::snprintf(text, sizeof text, "%s: %04X", expected_type[i - 1], address);
        EXPECT_STREQ(lua_tostring(L, 3 + i), text);
    }
    EXPECT_STRNE(lua_tostring(L, 4), lua_tostring(L, 5));  // two live tables
    EXPECT_STREQ(lua_tostring(L, 4), lua_tostring(L, 7));  // one table, one address
}

// Unlike in standard Lua, 'count' gives whole bytes, not KiB with a fraction. The two tuning
// options return the previous value: setpause starts at 200, so the calls give 200 and then 150,
// and the second call puts 200 back.
TEST_F(Library, CollectgarbageOptions) {
    // The memory limit is given and returned in KiB, with 0 for none. A step made while the
    // collector is stopped still finishes a cycle and returns true.
    check({
        {"return lib.collectgarbage('count') % 1", "0"},
        {"return lib.tostring(lib.collectgarbage('count') > 1000)", "true"},
        {"return lib.collectgarbage()", "0"},
        {"return lib.collectgarbage('stop') .. lib.collectgarbage('restart')", "00"},
        {"return lib.type(lib.collectgarbage('step'))", "boolean"},
        {"lib.collectgarbage('stop') return lib.tostring(lib.collectgarbage('step'))", "true"},
        {"return lib.collectgarbage('setpause', 150) .. ' ' .. lib.collectgarbage('setpause', 200)",
         "200 150"},
        {"return lib.collectgarbage('setstepmul', 300) .. ' ' .. lib.collectgarbage('setstepmul', "
         "200)",
         "200 300"},
        {"return lib.collectgarbage('setmemlimit', 64)", "0"},
        {"lib.collectgarbage('setmemlimit', 43) return lib.collectgarbage('getmemlimit')", "43"},
        {"return lib.collectgarbage('often')",
         "error: bad argument #1 to 'collectgarbage' (invalid option 'often')"},
    });
}

// The limit is k * 1024 in 16 bits: 64 gives none, 65 gives 1 KiB, which lies below the
// bytes in use and is raised to the next KiB above them.
TEST_F(Library, MemoryLimitRequestsComputeInSixteenBits) {
    // For 107 the product 109568 loses 65536 and leaves 44032, which is 43 KiB. With 5000 bytes in
    // use, a request for 65 gives (5000 - 904) / 1024 + 1 = 5 KiB. The scripts lift the limit with
    // 64 before they build their result, because the strings made there need memory too and the
    // following cases run in the same state.
    check({
        {"local k = lib.collectgarbage('setmemlimit', 64) return k .. "
         "lib.collectgarbage('getmemlimit')",
         "00"},
        {"lib.collectgarbage() local used = lib.collectgarbage('count') "
         "local k = lib.collectgarbage('setmemlimit', 65) local now = "
         "lib.collectgarbage('getmemlimit') "
         "lib.collectgarbage('setmemlimit', 64) "
         "return lib.tostring(k > 1 and k == now and k == (used - used % 1024) / 1024 + 1)",
         "true"},
        {"lib.collectgarbage('setmemlimit', 65) "
         "local ok, message = lib.pcall(function() local t = {} for i = 1, 1000 do t[i] = i end "
         "end) "
         "lib.collectgarbage('setmemlimit', 64) return message",
         "\n\rlua:not enough memory"},
        {"lib.collectgarbage('setmemlimit', 107) return lib.collectgarbage('getmemlimit') .. ' ' "
         ".. "
         "lib.collectgarbage('setmemlimit', 0)",
         "43 0"},
    });
}

// string.byte returns no value for a position outside the string, so those cases count results
// instead of showing nil. Negative positions count from the end, and string.sub cuts its range to
// the string, so 0 to 100 gives all of 'hello'.
TEST_F(Library, StringFunctions) {
    // Fractions are cut off: 2.7 reads position 2 and 65.9 makes an 'A'. The number 123 is first
    // turned into text, whose second character has the code 50. Codes above 127 come back
    // positive, as 200 shows. A repeat count of 40000 is -25536 as a signed 16-bit number, which
    // fits the empty result, the same as for -2. Methods work on strings because their metatable
    // leads to the string table.
    check({
        {"local a, b, c = string.byte('ABC', 1, -1) return a .. b .. c", "656667"},
        {"return string.byte('ABC')", "65"},
        {"return string.byte('ABC', -1)", "67"},
        {"local function count(...) local t = {...} return table.getn(t) end return "
         "count(string.byte('ABC', 3, 2))",
         "0"},
        // One byte and one position: the positions at and past either end, a fraction,
        // a number beyond 16 bits, and operands of other types, which take the general path.
        {"local function count(...) local t = {...} return table.getn(t) end return "
         "count(string.byte('ABC', 0)) .. count(string.byte('ABC', 4)) .. "
         "count(string.byte('ABC', -4)) .. count(string.byte('ABC', 40000)) .. "
         "count(string.byte('', 1))",
         "00000"},
        {"return string.byte('ABC', -3) .. ' ' .. string.byte('ABC', 3) .. ' ' .. "
         "string.byte('ABC', 2.7) .. ' ' .. string.byte('ABC', '2') .. ' ' .. "
         "string.byte(123, 2) .. ' ' .. string.byte(string.char(200), 1)",
         "65 67 66 66 50 200"},
        {"return string.char(65.9) .. string.char('66') .. #string.char(0) .. #string.char(255)",
         "AB11"},
        {"return string.char(-1)", "error: bad argument #1 to 'char' (invalid value)"},
        {"return string.char(72, 105)", "Hi"},
        {"return string.char()", ""},
        {"return string.char(256)", "error: bad argument #1 to 'char' (invalid value)"},
        {"return string.char(65, -1)", "error: bad argument #2 to 'char' (invalid value)"},
        {"return string.rep('ab', 3)", "ababab"},
        {"return string.rep('ab', 0) .. string.rep('ab', -2)", ""},
        {"return string.rep('ab', 40000)", ""},
        {"return string.sub('hello', 2, 3)", "el"},
        {"return string.sub('hello', -3)", "llo"},
        {"return string.sub('hello', 0, 100)", "hello"},
        {"return string.sub('hello', 4, 2)", ""},
        {"local s = 'hello' return s:sub(2, 3) .. s:byte(1)", "el104"},
        {"return ('x'):rep(3)", "xxx"},
        {"return string.sub()", "error: bad argument #1 to 'sub' (string expected, got novl)"},
    });
}

}  // namespace
}  // namespace interpreter
