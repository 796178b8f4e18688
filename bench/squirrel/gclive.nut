// Cycle collection over a large live heap: 100,000 tables, each in a cycle with its neighbour.
local live = []
for (local i = 0; i < 100000; i++) live.push({id = i, peer = null, items = [i]})
for (local i = 0; i < 100000; i++) live[i].peer = live[(i + 1) % 100000]
local freed = 0
for (local r = 0; r < 200; r++) freed += collectgarbage()
print(freed + " " + live.len() + "\n")
