// Generators suspend at yield and resume with resume.
function geny(n) { for (local i = 1; i <= n; i += 1) yield i; return null }
local gtor = geny(3)
local x
while (x = resume gtor) print(x + "\n")
// expect: 1
// expect: 2
// expect: 3
print(gtor.getstatus() + "\n") // expect: dead
local g2 = geny(1)
print(g2.getstatus() + "\n") // expect: suspended
function statusInside() { yield ::gref.getstatus() }
gref <- statusInside()
print(resume gref + "\n") // expect: running
print(typeof g2.tostring() + "\n") // expect: string
