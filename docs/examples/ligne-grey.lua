-- Grey mode: lines in the colours 1..4, then boxes filled with a colour and bordered
-- with another (6 arguments).
g.setcolor(1)
for c = 1, 4 do
  g.ligne(1, c * 6, 60, c * 6 + 20, c)
end
g.ligne(70, 4, 90, 30, 4, 1)
g.ligne(96, 4, 124, 30, 4, 2)
g.ligne(70, 36, 124, 60, 1, 3)
__dev.show()
