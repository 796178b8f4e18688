// After the first instance a class accepts no new members.
class Foo { a = 1 }
local f = Foo()
local r = "none"
try { Foo.newmember <- 2 } catch (e) { r = "error" }
print(r + "\n") // expect: error
