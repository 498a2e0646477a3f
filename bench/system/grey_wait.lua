-- grey_wait.lua: a grey picture left on the screen while the script only waits; run
-- with --timeout, so the run is virtual time passing with almost no script work.
g.setcolor(true)
g.fill(2)
g.ligne(10, 10, 60, 40, 4, 1)
__dev.show()
while true do g.wait(1000) end
