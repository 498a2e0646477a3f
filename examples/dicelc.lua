-- DICE: five throws of three dice; the best five totals are kept in save slot 1
-- (numbers 1..5), the number of games played in number 6, so they stay from one
-- run to the next. Confirm throws, Esc ends.
-- Shows: save slots, random numbers, grey boxes and dots, the console.

local K_CONFIRM, K_ESC = 5, 36
local SLOT, BEST, PLAYED = 1, 5, 6
local THROWS = 5

local function pressed()
  while true do
    if __dev.key(K_CONFIRM) then
      while __dev.key(K_CONFIRM) do g.wait(1) end
      return true
    end
    if __dev.key(K_ESC) then return false end
    g.wait(1)
  end
end

local function best_scores()
  local t = {}
  for i = 1, BEST do t[i] = g.save(SLOT, i) end
  return t
end

local function show_scores(t)
  __dev.cls(0)
  g.curseur(1, 1)
  g.print("DICE  games ", g.save(SLOT, PLAYED), "\r\n")
  for i = 1, BEST do g.print(i, ". ", t[i], "\r\n") end
  g.curseur(8, 1)
  g.print("confirm: throw")
end

-- Dots of each face on a 3 x 3 grid, numbered 1..9 row by row.
local FACES = {{5}, {1, 9}, {1, 5, 9}, {1, 3, 7, 9}, {1, 3, 5, 7, 9}, {1, 3, 4, 6, 7, 9}}
local function die(x, value)
  g.ligne(x, 18, x + 30, 48, 4, 1)     -- light grey face, black border
  local dots = FACES[value]
  for i = 1, table.getn(dots) do
    local d = dots[i] - 1
    local cx = x + 6 + (d - __dev.floor(d / 3) * 3) * 9
    local cy = 24 + __dev.floor(d / 3) * 9
    g.ligne(cx, cy, cx + 2, cy + 2, 4, 4)
  end
end

local function play()
  local total = 0
  g.setcolor(true)
  for throw = 1, THROWS do
    g.fill(0)
    local sum = 0
    for d = 1, 3 do
      local v = g.random(6) + 1
      sum = sum + v
      die(8 + (d - 1) * 40, v)
    end
    total = total + sum
    g.letter(2, 2, "THROW " .. throw .. " OF " .. THROWS)
    g.letter(2, 55, "TOTAL")
    g.letter(30, 55, total)
    __dev.show()
    g.wait(40)
    if throw < THROWS and not pressed() then break end
  end
  g.wait(60)
  g.setcolor(false)
  return total
end

local function record(t, total)
  -- the new total goes in before the first lower one; the lowest drops out
  for i = 1, BEST do
    if total > t[i] then
      for j = BEST, i + 1, -1 do g.save(SLOT, j, t[j - 1]) end
      g.save(SLOT, i, total)
      return i
    end
  end
  return nil
end

-- The key that picked this script in the menu may still be down: wait until it is up.
local function keys_up()
  for k = 1, 50 do
    if __dev.key(k) then return false end
  end
  return true
end
while not keys_up() do g.wait(1) end

while true do
  local t = best_scores()
  show_scores(t)
  if not pressed() then break end
  local total = play()
  g.save(SLOT, PLAYED, g.save(SLOT, PLAYED) + 1)
  local place = record(t, total)
  __dev.cls(0)
  g.curseur(1, 1)
  g.print("total ", total, "\r\n")
  if place then g.print("best no. ", place, "\r\n") end
  g.print("confirm")
  if not pressed() then break end
end
__dev.cls(0)
g.curseur(1, 1)
g.print("games ", g.save(SLOT, PLAYED))
