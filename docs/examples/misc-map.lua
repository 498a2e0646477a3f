-- Grey mode: a whole picture from a string of 3072 bytes, the three planes one after
-- the other (1024 bytes each, 16 bytes a row).
g.setcolor(1)
local row1 = string.rep("\255\0", 8)
local row2 = string.rep("\0\255", 8)
local plane = string.rep(string.rep(row1, 4) .. string.rep(row2, 4), 8)
g.misc("map", plane .. plane .. string.rep("\0", 1024))
__dev.show()
