// dofile and loadfile run or return scripts; syntax errors become catchable errors.
local f = file("child.nut", "w")
local src = "childvalue <- 41; return childvalue + 1"
foreach (c in src) f.writen(c, 'b')
f.close()
print(dofile("child.nut") + "\n") // expect: 42
print(childvalue + "\n")           // expect: 41
local fn = loadfile("child.nut")
print(typeof fn + " " + fn() + "\n") // expect: function 42
local bad = file("bad.nut", "w")
foreach (c in "local = ;") bad.writen(c, 'b')
bad.close()
local r = "none"
try { loadfile("bad.nut") } catch (e) { r = "compile error" }
print(r + "\n") // expect: compile error
try { dofile("missing.nut") } catch (e) { r = "missing" }
print(r + "\n") // expect: missing
