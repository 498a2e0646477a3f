-- lookups: the table reads and writes that need no tag method, beside those that do,
-- and calls of Lua and C functions at every depth of the stack
local log, stored = {}, {}
local mt = {
  __index = function(t, k) log[#log + 1] = "get " .. lib.tostring(k) return -1 end,
  __newindex = function(t, k, v) log[#log + 1] = "set " .. lib.tostring(k) stored[k] = v end,
}
local t = lib.setmetatable({10, 20, nil, 40}, mt)
-- taken slots and nil slots of the array part, keys beside it, keys that are not integers
g.print(t[1], t[2], t[3], t[4], t[5], t[0], t[-1], t[1.5], t["x"])
t[1] = 11
t[3] = 33
t[6] = 66
t[2.5] = 25
t.name = "n"
g.print(t[1], t[3], t[6], t[2.5], t.name, stored[6], stored.name, #log)
for i = 1, #log do g.print(log[i]) end

-- the same array slots without a metatable: nil slots are set in place
local plain = {1, 2, 3, nil, 5}
plain[4] = 4
plain[2] = nil
plain[7] = 7
g.print(plain[1], plain[2], plain[4], plain[7], plain[8])

-- an __index table chain, as objects use it
local Base = {}
Base.__index = Base
function Base.area(self) return self.w * self.h end
local Derived = lib.setmetatable({}, {__index = Base})
Derived.__index = Derived
local box = lib.setmetatable({w = 3, h = 4}, Derived)
g.print(box:area(), box.w, box.missing)

-- Lua and C calls, results adjusted to what the caller wants, deep enough to grow the stack
local function many(n) if n == 0 then return 1, 2, 3 end return many(n - 1) end
local a, b, c, d = many(300)
g.print(a, b, c, d)
local function depth(n) if n == 0 then return lib.select("#", 1, 2, 3, 4) end return depth(n - 1) + 0 end
g.print(depth(150), lib.select(2, "a", "b", "c"), string.byte("ABC", 1, 3))
local function sum(...) local s = 0 for i = 1, lib.select("#", ...) do s = s + lib.select(i, ...) end return s end
g.print(sum(1, 2, 3, 4, 5), (lib.pcall(sum, 1, {})))
