-- Mono mode: draw on the hidden page 2 (the fifth argument of ligne is the page),
-- then copy it over page 0 to show it at once.
for i = 0, 60, 6 do
  g.ligne(1 + i, 1, 128 - i, 64, 2)
end
g.copypage(2, 0)
