-- Grey mode: the 8 x 8 font. Mode 1 places by character cell, 2 to 4 by pixel
-- (OR, XOR, opaque).
g.setcolor(1)
g.ligne(1, 33, 128, 64, 2, 2)
g.print2(1, 1, 1, "mode 1: cells")
g.print2(1, 13, 2, "mode 2: OR")
g.print2(1, 37, 3, "mode 3: XOR")
g.print2(1, 49, 4, "mode 4: opaque")
__dev.show()
