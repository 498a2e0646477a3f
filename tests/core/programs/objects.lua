-- metatables: __index inheritance, __add, __eq, __lt, __concat, __call, __len is raw for tables
local Vec = {}
Vec.__index = Vec
function Vec.new(x, y) return lib.setmetatable({x = x, y = y}, Vec) end
function Vec.__add(a, b) return Vec.new(a.x + b.x, a.y + b.y) end
function Vec.__eq(a, b) return a.x == b.x and a.y == b.y end
function Vec.__lt(a, b) return a:len2() < b:len2() end
function Vec.__concat(a, b) return lib.tostring(a) .. "|" .. lib.tostring(b) end
function Vec.__tostring(v) return "(" .. v.x .. "," .. v.y .. ")" end
function Vec:len2() return self.x * self.x + self.y * self.y end
local a, b = Vec.new(1, 2), Vec.new(3, 4)
local c = a + b
g.print(lib.tostring(c), c == Vec.new(4, 6), a < b, b < a, a .. b)

local Animal = {}
Animal.__index = Animal
function Animal:speak() return self.name .. " makes " .. self:sound() end
function Animal:sound() return "noise" end
local Dog = lib.setmetatable({}, {__index = Animal})
Dog.__index = Dog
function Dog:sound() return "woof" end
local d = lib.setmetatable({name = "rex"}, Dog)
g.print(d:speak(), lib.getmetatable(d) == Dog)

local callable = lib.setmetatable({}, {__call = function(self, x) return x * 2 end})
g.print(callable(21))

local ok, err = lib.pcall(function() error({code = 5}) end)
g.print(ok, err.code)
local ok2, err2 = lib.pcall(function() error("plain", 0) end)
g.print(ok2, err2)
g.print(lib.pcall(function() local x = nil; return x.y end) == false)
