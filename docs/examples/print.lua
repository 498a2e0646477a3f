-- Mono mode: console text at the cursor; curseur takes the line, then the column.
g.print("Hello from g.print\r\n")
g.print("n = ", 42, " ok = ", true, "\r\n")
g.curseur(6, 3)
g.print("line 6, column 3")
