-- Mono mode: read the left half back pixel by pixel and mirror it to the right half.
g.ligne(5, 5, 60, 60)
g.ligne(5, 60, 30, 5)
for y = 1, 64 do
  for x = 1, 64 do
    if g.tstpixel(x, y) == 1 then g.pixl(129 - x, y, 1) end
  end
end
