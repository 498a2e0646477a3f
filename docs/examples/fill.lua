-- Grey mode: the whole back picture in one colour, then a white box on it.
g.setcolor(1)
g.fill(2)
g.ligne(20, 16, 108, 48, 4, 0)
g.letter(46, 30, "FILL 2")
__dev.show()
