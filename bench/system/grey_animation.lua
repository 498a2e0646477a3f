-- grey_animation.lua: the frame loop of a grey-mode game: the whole picture filled,
-- 30 bitmaps of 16 x 16 drawn, a line of text, and the back planes shown, FRAMES times.
local FRAMES = 100000
local rows = { string.char(0, 0, 16, 16) }
for r = 1, 16 do
  local v = (r * 37) % 256
  rows[r + 1] = string.char(v, 255 - v, r * 15, v, (v * 3) % 256, r)
end
rows[18] = string.char(0)
local SPRITE = ""
for i = 1, 18 do SPRITE = SPRITE .. rows[i] end

g.setcolor(true)
for f = 1, FRAMES do
  g.fill(f % 5)
  for i = 1, 30 do
    __dev.setx((i * 17 + f) % 112 + 1)
    __dev.bitmap((i * 7) % 48 + 1, SPRITE)
  end
  g.letter(2, 56, "SCORE 1234")
  __dev.show()
end
