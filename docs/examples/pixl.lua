-- Mono mode: a pixel is set (1) or cleared (0) on page 0, which the LCD shows.
for x = 1, 128 do
  if x % 16 < 8 then g.pixl(x, 24, 1) else g.pixl(x, 40, 1) end
end
for y = 1, 64, 4 do
  for x = 1, 128, 4 do g.pixl(x, y, 1) end
end
