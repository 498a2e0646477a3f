-- Runs a benchmark program once on stock Lua with the globals the device gives scripts
-- (lib and g, made from stock's own). Usage: lua5.1 stock_prelude.lua PROGRAM
lib = { assert = assert, collectgarbage = collectgarbage, error = error, next = next,
        pcall = pcall, rawequal = rawequal, tonumber = tonumber, tostring = tostring,
        type = type, unpack = unpack, ipairs = ipairs, pairs = pairs }
g = { print = print }
dofile(arg[1])
