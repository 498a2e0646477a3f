-- Mono mode: black lines on page 0. Coordinates start at 1.
for x = 1, 128, 8 do
  g.ligne(64, 64, x, 1)
end
g.ligne(1, 64, 128, 64)
