-- Grey mode: the five colours, white 0 to black 4, as bands.
g.setcolor(1)
for c = 0, 4 do
  g.ligne(1 + c * 25, 1, 25 + c * 25, 64, c, c)
end
__dev.show()
