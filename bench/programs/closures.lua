-- closures.lua: closure-heavy iterator code: stateful generators made of closures,
-- map/filter/fold pipelines over them, counters and accumulators sharing upvalues,
-- and callbacks created in loops.
local function range(n)               -- a generator: each call gives the next number
  local i = 0
  return function()
    i = i + 1
    if i <= n then return i end
  end
end

local function map(gen, f)
  return function()
    local v = gen()
    if v ~= nil then return f(v) end
  end
end

local function filter(gen, pred)
  return function()
    local v = gen()
    while v ~= nil and not pred(v) do v = gen() end
    return v
  end
end

local function fold(gen, f, acc)
  for v in gen do acc = f(acc, v) end
  return acc
end

local function counter()              -- two closures sharing one upvalue
  local n = 0
  return function() n = n + 1; return n end, function() return n end
end

local function adder(k) return function(x) return x + k end end
local function odd(x) return x % 2 == 1 end
local function sum(a, b) return (a + b) % 65521 end

local function each(t, f)             -- an iterator over an array, made of closures
  local i = 0
  return function()
    i = i + 1
    local v = t[i]
    if v ~= nil then f(v); return i, v end
  end
end

local acc = 0
local inc, get = counter()
local values = {}
for i = 1, 50 do values[i] = (i * 37) % 101 end
for round = 1, 28000 do
  local add = adder(round % 13)
  acc = (acc + fold(filter(map(range(100), add), odd), sum, 0)) % 65521
  local seen = 0
  for i, v in each(values, function(v) seen = seen + v end) do
    if v > 50 then inc() end
  end
  acc = (acc + seen + get()) % 65521
  local fs = {}
  for k = 1, 8 do fs[k] = function(x) return x * k + round % 7 end end
  for k = 1, 8 do acc = (acc + fs[k](k)) % 65521 end
end
g.print("closures acc=" .. lib.tostring(acc) .. " count=" .. lib.tostring(get()))
