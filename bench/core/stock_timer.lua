-- Runs a benchmark program on stock lua5.1 with the globals the device gives
-- scripts (lib and g, made from stock's own), REPEATS times; writes the best
-- CPU time in seconds to stderr. Usage: lua5.1 stock_timer.lua PROGRAM REPEATS
lib = { assert = assert, collectgarbage = collectgarbage, error = error, next = next,
        pcall = pcall, rawequal = rawequal, tonumber = tonumber, tostring = tostring,
        type = type, unpack = unpack, ipairs = ipairs, pairs = pairs }
local first = true
g = { print = function(...) if first then print(...) end end }  -- the output once
local program = assert(loadfile(arg[1]))
local best
for _ = 1, tonumber(arg[2]) do
  collectgarbage()
  local start = os.clock()
  program()
  local elapsed = os.clock() - start
  first = false
  if not best or elapsed < best then best = elapsed end
end
io.stderr:write(string.format("%.6f\n", best))
