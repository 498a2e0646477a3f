-- iterators: generic fors over Lua iterators (several values, a tail call, nested loops,
-- a break, an error caught around the loop), method calls found in the object, through
-- __index or on a string, and array reads by numbers that are or are not integers
local function upto(n)
  return function(s, i)
    if i < n then return i + 1, (i + 1) * s end
  end, 3, 0
end
local sum = 0
for i, v in upto(5) do sum = sum + i * 100 + v end
g.print("upto", sum)

local function step(t, i) i = i + 1 if t[i] then return i, t[i] end end
local function tail(t, i) return step(t, i) end
local words, seen = { "a", "b", "c", "d" }, ""
for i, w in tail, words, 0 do
  for j, x in step, words, i do seen = seen .. w .. x end
  if i == 3 then break end
end
g.print("nested", seen)

local function failing(s, i)
  if i == 2 then lib.error("stop at " .. i) end
  return i + 1
end
local reached = 0
local ok = lib.pcall(function()
  for i in failing, nil, 0 do reached = i end
end)
g.print("error", ok, reached)

local made = {}
for i in upto(4) do made[#made + 1] = function() return i end end
g.print("captured", made[1](), made[2](), made[3](), made[4]())

local Base = { name = "base" }
Base.__index = Base
function Base.get(self) return self.name end
local obj = lib.setmetatable({ name = "obj" }, Base)
local own = { name = "own", get = function(self) return "own " .. self.name end }
local dyn = lib.setmetatable({ name = "dyn" }, { __index = function(t, k)
  return function(self) return k .. " of " .. self.name end
end })
g.print("methods", obj:get(), own:get(), dyn:whatever(), ("text"):sub(2, 3))
g.print("no method", (lib.pcall(function() local t = {} return t:missing() end)))

local arr = { 10, 20, 30, 40 }
g.print("keys", arr[1], arr[2.0], arr[4], arr[0], arr[5], arr[-1], arr[1.5],
        arr[2 ^ 31], arr[-2 ^ 31], arr[1 / 0], arr[-1 / 0], arr[0 / 0], arr[65537])
arr[2.0] = 21
arr[5.0] = 50
g.print("set", arr[2], arr[5], #arr)
