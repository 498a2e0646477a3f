-- closures, upvalues shared between functions, varargs, recursion
local function counter()
  local n = 0
  return function(step) n = n + (step or 1) return n end, function() return n end
end
local inc, get = counter()
for i = 1, 10 do inc(i) end
g.print("counter", get())

local function sum(...)
  local s = 0
  for i = 1, lib.select("#", ...) do s = s + lib.select(i, ...) end
  return s, ...
end
g.print("sum", sum(1, 2, 3, 4))

local fns = {}
for i = 1, 5 do fns[i] = function() return i * i end end
local acc = {}
for i = 1, 5 do acc[#acc + 1] = fns[i]() end
g.print("squares", lib.unpack(acc))

local function ackermann(m, n)
  if m == 0 then return n + 1 end
  if n == 0 then return ackermann(m - 1, 1) end
  return ackermann(m - 1, ackermann(m, n - 1))
end
g.print("ack", ackermann(2, 3), ackermann(3, 3))
