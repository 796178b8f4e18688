// A generator keeps its locals between resumes; an exception kills it.
function acc() { local total = 0; while (true) { total += 10; yield total } }
local a = acc()
resume a; resume a
print(resume a + "\n") // expect: 30
function boom() { yield 1; throw "gen error" }
local b = boom()
resume b
try { resume b } catch (e) { print(e + "\n") } // expect: gen error
print(b.getstatus() + "\n") // expect: dead
function fin() { yield "a"; return "ret" }
local f = fin()
print(resume f + "\n") // expect: a
print(resume f + "\n") // expect: ret
