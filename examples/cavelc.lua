-- CAVE: fly through an endless cave in grey mode.
-- Up / down (the list keys, or 2 and 8) steer the ship; Esc ends the flight.
-- Shows: grey colours, bitmaps built from pattern strings, scrolling the picture,
-- keeping the cave in the plane save buffers while the ship is drawn on top.

local K_UP, K_DOWN, K_2, K_8, K_ESC = 39, 38, 7, 17, 36

-- A bitmap string from rows of 8 or 16 characters:
-- "#" black, "+" dark grey, "o" mid grey, "-" light grey, " " white, "." transparent.
local PIXEL = {
  ["#"] = {1, 1, 0}, ["+"] = {1, 0, 0}, ["o"] = {0, 1, 0},
  ["-"] = {0, 1, 1}, [" "] = {0, 0, 1}, ["."] = {0, 0, 0},
}
local function plane_bytes(row, from)
  local a, b, k = 0, 0, 0
  for x = from, from + 7 do
    local p = PIXEL[row:sub(x, x)] or PIXEL["."]
    a = a * 2 + p[1]
    b = b * 2 + p[2]
    k = k * 2 + p[3]
  end
  return a, b, k
end
local function bitmap(rows)
  local height = table.getn(rows)
  local out = string.char(0, 0, height)
  if #rows[1] > 8 then
    -- one wide strip of 16 pixels: words K, A, B, right byte first
    out = out .. string.char(16)
    for r = 1, height do
      local la, lb, lk = plane_bytes(rows[r], 1)
      local ra, rb, rk = plane_bytes(rows[r], 9)
      out = out .. string.char(rk, lk, ra, la, rb, lb)
    end
    return out .. string.char(0)
  end
  out = out .. string.char(8)
  for r = 1, height do
    local a, b, k = plane_bytes(rows[r], 1)
    out = out .. string.char(a, b, k)
  end
  return out .. string.char(0)
end

local SHIP = bitmap({
  "..#.............",
  ".##++...........",
  "#######oo-......",
  ".#++++++++##....",
  "#######oo-......",
  ".##++...........",
  "..#.............",
})
local BANG = bitmap({
  "#..#..#.",
  ".#.#.#..",
  "..###...",
  "###.###.",
  "..###...",
  ".#.#.#..",
  "#..#..#.",
})

local top, bottom = 12, 52     -- the cave's open rows at the right edge
local y = 30                   -- the ship's top row
local distance = 0

local function cave_column()
  -- the walls wander by one row at a time and keep a gap of at least 22 rows
  top = top + g.random(3) - 1
  bottom = bottom + g.random(3) - 1
  if top < 3 then top = 3 end
  if bottom > 62 then bottom = 62 end
  if bottom - top < 22 then
    if g.random(2) == 0 then top = top - 1 else bottom = bottom + 1 end
  end
  -- Two columns at a time: grey is dithered by pixel parity, so a wall drawn always
  -- into the same single column would scroll into stripes.
  for x = 127, 128 do
    g.ligne(x, 1, x, top, 3)
    g.pixl(x, top, 4)
    g.ligne(x, bottom, x, 64, 3)
    g.pixl(x, bottom, 4)
  end
  if g.random(9) == 0 then g.pixl(128, g.random(bottom - top - 2) + top + 1, 2) end
end

-- Points just ahead of the ship's nose and wings (the ship is drawn from column 5).
local PROBES = {{17, 3}, {15, 2}, {15, 4}, {8, 0}, {8, 6}}
local function hits_wall()
  for i = 1, table.getn(PROBES) do
    local p = PROBES[i]
    if g.tstpixel(p[1], y + p[2]) >= 3 then return true end
  end
  return false
end

-- The key that picked this script in the menu may still be down: wait until it is up.
local function keys_up()
  for k = 1, 50 do
    if __dev.key(k) then return false end
  end
  return true
end
while not keys_up() do g.wait(1) end

g.setcolor(true)
g.fill(0)
for x = 1, 64 do
  __dev.scrollx(-2, 0)
  cave_column()
end
__dev.planes(false)

local crashed = false
while not crashed do
  if __dev.key(K_ESC) then break end
  if (__dev.key(K_UP) or __dev.key(K_2)) and y > 1 then y = y - 1 end
  if (__dev.key(K_DOWN) or __dev.key(K_8)) and y < 57 then y = y + 1 end

  __dev.planes(true)            -- the cave without the ship
  __dev.scrollx(-2, 0)
  cave_column()
  __dev.planes(false)
  distance = distance + 1

  crashed = hits_wall()
  __dev.setx(5)
  __dev.bitmap(y, SHIP)
  g.ligne(96, 1, 128, 7, 0, 0)
  g.letter(98, 2, distance)
  __dev.show()
  g.wait(3)
end

if crashed then
  __dev.setx(17)
  __dev.bitmap(y, BANG)
  g.ligne(30, 24, 98, 40, 4, 0)
  g.letter(40, 27, "CRASHED")
  g.letter(44, 34, distance)
  __dev.show()
  g.wait(200)
end
g.setcolor(false)
g.curseur(1, 1)
g.print("distance ", distance)
