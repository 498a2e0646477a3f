-- A fixed workload over the table library, strings, closures and the collector. It
-- prints the bytes in use after each part and the room misc "space" reports: figures
-- that must stay exactly as they are whatever changes inside the core.
local out = {}
local function note(what) out[table.getn(out) + 1] = what .. "=" .. lib.collectgarbage("count") end
note("start")
local q = {}
for i = 1, 200 do table.insert(q, i) end
for i = 1, 50 do table.remove(q, 1) end
for i = 1, 30 do table.insert(q, 1 + i % 7, -i) end
note("queue")
local withn = { n = 0 }
for i = 1, 40 do table.insert(withn, i * 2) end
table.setn(withn, 10)
local sized = {}
table.setn(sized, 5)
note("sizes")
local s = ""
for i = 1, 60 do s = s .. string.char(65 + i % 26) .. string.rep("x", i % 5) end
local parts = {}
for i = 1, 40 do parts[i] = string.sub(s, i, i + 9) .. string.byte(s, i) end
note("strings")
local function counter() local n = 0 return function() n = n + 1 return n end end
local fs = {}
for i = 1, 30 do fs[i] = counter() fs[i]() end
local copy = table.copy({ a = { 1, 2 }, b = fs, c = parts })
note("closures")
local churn = 0
for i = 1, 3000 do
  local t = { i, "k" .. i, { i } }
  table.insert(t, 2, string.rep("y", i % 9))
  churn = churn + table.getn(t)
end
note("churn")
-- Sizes kept both ways, moves inside and beyond the array part, with the bytes in use
-- folded in at every step: any change in when the collector runs shows in the sum.
local sum, pool = 0, {}
for r = 1, 600 do
  local t = (r % 3 == 0) and { n = 0 } or {}
  for i = 1, r % 17 do table.insert(t, "s" .. (i + r)) end
  if r % 5 == 0 then table.insert(t, 1, r) end
  if r % 7 == 0 then table.remove(t, 1) end
  if r % 4 == 0 then table.insert(t, 30, {}) end
  if r % 11 == 0 then table.setn(t, 3) end
  pool[r % 23 + 1] = t
  sum = (sum + table.getn(t) * 3 + lib.collectgarbage("count")) % 65521
end
out[table.getn(out) + 1] = "sum=" .. sum
note("mixed")
lib.collectgarbage()
note("collected")
g.print(table.getn(q) .. " " .. table.getn(withn) .. " " .. table.getn(sized) .. " "
  .. table.getn(copy.c) .. " " .. churn .. " space=" .. g.misc("space") .. " ")
for i = 1, table.getn(out) do g.print(out[i] .. " ") end
