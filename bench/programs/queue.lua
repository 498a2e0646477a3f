-- queue.lua: breadth-first search over a 40x20 tile map with a FIFO made of
-- table.insert(q, v) / table.remove(q, 1), and a sorted event list kept with
-- table.insert(t, pos, v) and table.getn (table-library work on the array part).
local W, H = 40, 20
local seed = 4242
local function rnd(m)                  -- LCG mod 2^16, products < 2^24
  seed = (seed * 109 + 89) % 65536
  return seed % m
end

local map = {}
local function make_map()
  for i = 1, W * H do map[i] = rnd(100) < 22 and 1 or 0 end
  map[1] = 0
end

local dist = {}
local function bfs(start)
  for i = 1, W * H do dist[i] = -1 end
  local q = {}
  dist[start] = 0
  table.insert(q, start)
  local reached, far = 0, 0
  while table.getn(q) > 0 do
    local c = table.remove(q, 1)
    reached = reached + 1
    local d = dist[c] + 1
    local x = (c - 1) % W
    if d > far then far = d end
    if x > 0 and map[c - 1] == 0 and dist[c - 1] < 0 then dist[c - 1] = d; table.insert(q, c - 1) end
    if x < W - 1 and map[c + 1] == 0 and dist[c + 1] < 0 then dist[c + 1] = d; table.insert(q, c + 1) end
    if c > W and map[c - W] == 0 and dist[c - W] < 0 then dist[c - W] = d; table.insert(q, c - W) end
    if c <= W * (H - 1) and map[c + W] == 0 and dist[c + W] < 0 then dist[c + W] = d; table.insert(q, c + W) end
  end
  return reached, far
end

-- Events are {time, id}, kept sorted by time; the earliest is taken from the front.
local function schedule(events, time, id)
  local n = table.getn(events)
  local pos = n + 1
  while pos > 1 and events[pos - 1][1] > time do pos = pos - 1 end
  table.insert(events, pos, { time, id })
end

local function run_events(count)
  local events = {}
  local now, done, check = 0, 0, 0
  for i = 1, 24 do schedule(events, rnd(200), i) end
  while done < count do
    local e = table.remove(events, 1)
    now = e[1]
    done = done + 1
    check = (check * 7 + e[2] + now) % 65521
    schedule(events, now + 1 + rnd(60), e[2])
  end
  return check, table.getn(events)
end

local acc, reached_all = 0, 0
for round = 1, 360 do
  make_map()
  for s = 1, 4 do
    local start = 1 + rnd(W * H)
    if map[start] == 0 then
      local reached, far = bfs(start)
      reached_all = reached_all + reached
      acc = (acc * 31 + reached + far) % 65521
    end
  end
  local check, left = run_events(400)
  acc = (acc + check + left) % 65521
end
g.print("queue reached=" .. lib.tostring(reached_all) .. " acc=" .. lib.tostring(acc))
