// Tables iterate in the order of their nodes, as Squirrel 3.1 lays them out (keys at the main position
// their hash gives, colliding ones in the highest free node), through deletions, re-insertions, growth
// and shrinking; keys of different types never meet.
local function keys(t) { local s = ""; foreach (k, v in t) s += k + "=" + v + " "; return s }

local t = {}
for (local i = 0; i < 6; i++) t["k" + i] <- i
delete t.k1
delete t.k4
t.k1 <- "again"
print(keys(t) + t.len() + "\n") // expect: k1=again k0=0 k3=3 k2=2 k5=5 5

// Many deletions, then enough insertions to grow past them: every entry and lookup survives.
local big = {}
for (local i = 0; i < 1000; i++) big[i * 7] <- i
for (local i = 0; i < 1000; i++) if (i % 3 != 0) delete big[i * 7]
for (local i = 1000; i < 3000; i++) big[i * 7] <- i
local ok = big.len() == 334 + 2000, seen = 0
foreach (k, v in big) { ok = ok && k == v * 7; seen++ }
ok = ok && seen == big.len()
for (local i = 0; i < 3000; i++) ok = ok && ((i * 7 in big) == (i >= 1000 || i % 3 == 0))
print(ok + "\n") // expect: true

local mixed = {}
mixed[1] <- "int"
mixed[1.0] <- "float"
mixed["1"] <- "string"
mixed[true] <- "bool"
print(keys(mixed) + "\n") // expect: 1=string 1=int 1=float true=bool 

// a clone has the original's number of nodes and takes its keys in order; a literal starts with room
// for its keys
local c = clone t
c.k9 <- 9
print(keys(c) + "\n") // expect: k1=again k0=0 k3=3 k2=2 k5=5 k9=9 
print(keys({ b = 1, a = 2, c = 3, d = 4, e = 5 }) + "\n") // expect: a=2 c=3 b=1 e=5 d=4 

// a null key is in no table, though a free node's key is null
class K { x = 1 }
foreach (f in [@() {a = 1}[null], @() {}.rawget(null), @() null in {a = 1}, @() K().rawget(null), @() K[null]])
    try { print(f() + "\n") } catch (e) print(e + "\n")
// expect: the index 'null' does not exist
// expect: the index doesn't exist
// expect: false
// expect: the index doesn't exist
// expect: the index 'null' does not exist
