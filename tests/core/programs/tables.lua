-- tables: array part, hash part, length, insert/remove, next/pairs order-free sums
local t = {}
for i = 1, 200 do t[i] = i * 3 end
table.insert(t, 1, -1)
table.insert(t, 7)
local removed = table.remove(t, 5)
g.print("len", #t, table.getn(t), removed, t[1], t[#t])

local h = {}
for i = 1, 100 do h["k" .. i] = i end
local keys, total = 0, 0
for k, v in lib.pairs(h) do keys = keys + 1 total = total + v end
g.print("hash", keys, total)

local ipairs_sum = 0
for i, v in lib.ipairs({5, 6, 7, nil, 9}) do ipairs_sum = ipairs_sum + i * v end
g.print("ipairs", ipairs_sum, table.maxn({1, 2, [10] = 3}))

local nested = {a = {b = {c = {42}}}}
g.print("nested", nested.a.b.c[1], #nested.a.b.c)
