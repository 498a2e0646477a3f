-- Grey mode: scrollx moves the back picture sideways; the columns uncovered take the
-- colour given (here 2), or the ones pushed out at the other edge without one.
g.setcolor(1)
g.letter(40, 28, "SCROLL")
g.ligne(1, 1, 128, 1, 4)
g.misc("scrollx", 7, 2)
g.misc("scrolly", 5)
__dev.show()
