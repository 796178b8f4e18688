// Tables iterate in insertion order through deletions, re-insertions and the growth that compacts
// deleted entries away; keys of different types never meet.
local function keys(t) { local s = ""; foreach (k, v in t) s += k + "=" + v + " "; return s }

local t = {}
for (local i = 0; i < 6; i++) t["k" + i] <- i
delete t.k1
delete t.k4
t.k1 <- "again"
print(keys(t) + t.len() + "\n") // expect: k0=0 k2=2 k3=3 k5=5 k1=again 5

// Many deletions, then enough insertions to grow past them: order and every lookup survive.
local big = {}
for (local i = 0; i < 1000; i++) big[i * 7] <- i
for (local i = 0; i < 1000; i++) if (i % 3 != 0) delete big[i * 7]
for (local i = 1000; i < 3000; i++) big[i * 7] <- i
local ok = big.len() == 334 + 2000, prev = -1
foreach (k, v in big) { ok = ok && k == v * 7 && v > prev; prev = v }
for (local i = 0; i < 3000; i++) ok = ok && ((i * 7 in big) == (i >= 1000 || i % 3 == 0))
print(ok + "\n") // expect: true

local mixed = {}
mixed[1] <- "int"
mixed[1.0] <- "float"
mixed["1"] <- "string"
mixed[true] <- "bool"
print(keys(mixed) + "\n") // expect: 1=int 1=float 1=string true=bool 
