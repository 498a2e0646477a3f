-- strings: byte/char/rep/sub, concatenation, comparison, conversion
local s = "Nimbaro handheld"
g.print(#s, s:sub(1, 7), s:sub(-8), s:sub(3, 2) == "", string.byte(s, 1, 3))
g.print(string.char(72, 105), string.rep("ab", 3), string.rep("x", 0) == "")
local words = {}
for i = 1, 5 do words[i] = string.rep(string.char(96 + i), i) end
g.print(words[1] .. "-" .. words[5], "a" < "b", "abc" < "abd", "Z" < "a")
g.print(lib.tonumber("42") + 1, lib.tonumber("0x1F"), lib.tonumber("  7  "), lib.tonumber("7x"))
g.print("n=" .. 12 .. ";", 10 .. "", lib.tostring(-3))
local code = 0
for i = 1, #s do code = (code * 7 + string.byte(s, i)) % 10007 end
g.print("hash", code)
