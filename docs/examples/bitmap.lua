-- Either mode, into the grey planes: a bitmap string, drawn at the column set by
-- __dev.setx and the row given. Header: origin x, origin y, rows; then strips: a width
-- byte (1..8: narrow, three bytes a row) and the rows; a width of 0 ends it.
g.setcolor(1)
-- Each row of a narrow strip is three bytes A, B, K: A and B set give black.
local shape = {24, 60, 126, 255, 24, 24, 24, 24}
local rows = ""
for r = 1, 8 do
  rows = rows .. string.char(shape[r], shape[r], 0)
end
local arrow = string.char(0, 0, 8, 8) .. rows .. string.char(0)
for i = 0, 7 do
  __dev.setx(8 + i * 14)
  __dev.bitmap(10 + i * 5, arrow)
end
__dev.show()
