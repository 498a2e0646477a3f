-- Grey mode: the launcher's 5-pixel font, capitals only; numbers as integers.
g.setcolor(1)
g.letter(2, 2, "the small font")
g.letter(2, 12, 12345)
g.letter(2, 22, -12.7)
g.letter(2, 32, "A'B,C-D.E/F:G?")
__dev.show()
