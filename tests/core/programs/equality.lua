-- equality: == and ~= between every kind of operand, in registers and as constants;
-- values of unlike types are never equal and never reach __eq
local calls = 0
local mt = { __eq = function(a, b) calls = calls + 1 return a.id == b.id end }
local p = lib.setmetatable({ id = 1 }, mt)
local q = lib.setmetatable({ id = 1 }, mt)
local r = lib.setmetatable({ id = 2 }, mt)
local plain = { id = 1 }
local f = function() end
local made = "ab" .. lib.tostring(12)   -- built at run time, the same string as "ab12"

local values = { 0, -0, 1, 7, "ab12", made, "ab", true, false, p, q, r, plain, f, lib.tostring }
local line = {}
for i = 1, #values do
  local eq, ne = 0, 0
  for j = 1, #values do
    if values[i] == values[j] then eq = eq + 1 end
    if values[i] ~= values[j] then ne = ne + 1 end
  end
  line[#line + 1] = eq .. "/" .. ne
end
g.print(lib.unpack(line))
g.print("__eq calls", calls)

-- nil in a register and as a constant, beside false
local n, z = nil, false
g.print(n == nil, n ~= nil, z == nil, z ~= nil, n == z, n == 0, 0 == n)
-- constants on either side
local x, s = 7, made
g.print(x == 7, 7 == x, x ~= 7, x == 8, s == "ab12", "ab12" == s, s ~= "ab12", s == "ab")
-- a value that is not a number
local nan = 0 / 0
g.print(nan == nan, nan ~= nan, 1 - 1 == -0)
-- the tests as conditions of loops
local count, k = 0, 1
repeat count = count + 1; k = k + 1 until values[k] == true
while values[k] ~= p do k = k + 1; count = count + 1 end
g.print(count, k)
