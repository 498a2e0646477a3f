-- errors.lua: commands checked the way a menu or a save-file reader does it: a
-- checker raises an error for a bad command (lib.error with a message, or the
-- machine's own error for a missing field or arithmetic on nil) and lib.pcall
-- catches it; about one command in eight fails, the rest do a little work.
local seed = 1234
local function rnd(m)                  -- LCG mod 2^16, products < 2^24
  seed = (seed * 109 + 89) % 65536
  return seed % m
end

local ITEMS = { "sword", "shield", "potion", "key", "gem", "map", "rope", "lamp" }
local inventory = {}
for i = 1, #ITEMS do inventory[ITEMS[i]] = { count = i % 3, weight = i } end

local function check(cmd)
  if cmd.verb == "take" then
    local item = inventory[cmd.what]
    if not item then lib.error("no " .. cmd.what .. " here") end
    item.count = item.count + 1
    return item.weight
  elseif cmd.verb == "drop" then
    local item = inventory[cmd.what]
    if item.count == 0 then lib.error("you have no " .. cmd.what, 2) end
    item.count = item.count - 1
    return -item.weight
  elseif cmd.verb == "use" then
    return inventory[cmd.what].charges + 1   -- no item has charges: arithmetic on nil
  end
  return 0
end

local VERBS = { "take", "take", "take", "drop", "drop", "look", "look", "look", "look", "use" }
local NAMES = { "sword", "shield", "potion", "key", "gem", "map", "rope", "lamp", "lamp", "bat" }
local load, failed, chars = 0, 0, 0
local cmd = { verb = "", what = "" }
for round = 1, 200000 do
  cmd.verb = VERBS[1 + rnd(#VERBS)]
  cmd.what = NAMES[1 + rnd(#NAMES)]
  if cmd.verb == "use" and rnd(8) ~= 0 then cmd.verb = "look" end
  local ok, result = lib.pcall(check, cmd)
  if ok then
    load = load + result
  else
    failed = failed + 1
    chars = (chars + #lib.tostring(result)) % 65521
  end
end
g.print("errors failed=" .. lib.tostring(failed) .. " load=" .. lib.tostring(load) ..
        " chars=" .. lib.tostring(chars))
