-- TEXT: the device's two fonts, a menu, number entry and the pictures of the store.
-- Keys 1..4 pick a line of the menu, Esc leaves it.
-- Shows: console text and cursor (mono mode), the 8 x 8 system font in its four
-- drawing modes and the 5-pixel font (grey mode), inputnum, math, pictures.

local K_1, K_2, K_3, K_4, K_ESC, K_CONFIRM = 6, 7, 8, 11, 36, 5

local function wait_release(k)
  while __dev.key(k) do g.wait(1) end
end

-- The first of the keys that goes down (after any of them still held from before, such
-- as the confirm key that ended a number entry, is let go).
local function choose(keys)
  for i = 1, table.getn(keys) do wait_release(keys[i]) end
  while true do
    for i = 1, table.getn(keys) do
      if __dev.key(keys[i]) then
        wait_release(keys[i])
        return i
      end
    end
    g.wait(1)
  end
end

local function any_key()
  return choose({K_CONFIRM, K_ESC})
end

local function menu()
  __dev.cls(0)
  g.curseur(1, 1)
  g.print("== TEXT DEMO ==\r\n")
  g.print("1 fonts\r\n2 drawing modes\r\n3 square root\r\n4 pictures\r\n")
  g.print("esc quit")
end

local function fonts()
  g.setcolor(true)
  g.fill(0)
  g.print2(1, 1, 1, "SYSTEM FONT 8x8")
  g.print2(1, 2, 1, "21 cells a line")
  g.ligne(1, 20, 128, 20, 2)
  g.letter(2, 24, "FIVE-PIXEL FONT 'A..Z'")
  g.letter(2, 31, "NUMBERS:")
  g.letter(45, 31, -1234)
  g.letter(2, 38, 3.99)
  g.letter(2, 52, "CONFIRM: BACK")
  __dev.show()
  any_key()
  g.setcolor(false)
end

local function modes()
  g.setcolor(true)
  g.fill(0)
  g.ligne(64, 1, 128, 64, 4, 4)        -- right half black
  local names = {"OR", "OR px", "XOR", "OPAQUE"}
  for m = 1, 4 do
    local y = (m - 1) * 14 + 3
    if m == 1 then
      g.print2(9, 1, 1, "1 CELLS")    -- cell mode: column 9, line 1
    else
      g.print2(40, y, m, m .. " " .. names[m])
    end
  end
  g.print2(40, 45, 3, "3 XOR")       -- XOR twice leaves the picture as it was
  g.print2(40, 45, 3, "3 XOR")
  __dev.show()
  any_key()
  g.setcolor(false)
end

local function square_root()
  __dev.cls(0)
  g.curseur(1, 1)
  g.print("number (<=9999)\r\n? ")
  local n = g.inputnum(9999)
  g.curseur(4, 1)
  if n < 0 then
    g.print("cancelled")
  else
    g.print("sqrt ", n, "\r\n= ", g.math("sqrt", n))
  end
  g.curseur(7, 1)
  g.print("confirm: back")
  any_key()
end

local function pictures()
  for k = 0, 19 do
    if g.picture(1, 0, k) then
      g.curseur(8, 1)
      g.print("PICT", k + 1, " confirm")
      if any_key() == 2 then return end
    end
  end
end

-- The key that picked this script in the menu may still be down: wait until it is up.
local function keys_up()
  for k = 1, 50 do
    if __dev.key(k) then return false end
  end
  return true
end
while not keys_up() do g.wait(1) end

local actions = {fonts, modes, square_root, pictures}
while true do
  menu()
  local c = choose({K_1, K_2, K_3, K_4, K_ESC})
  if c == 5 then break end
  actions[c]()
end
__dev.cls(0)
g.curseur(1, 1)
g.print("bye")
