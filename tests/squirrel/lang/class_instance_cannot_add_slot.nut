// Instances cannot grow new members.
class Foo { a = 1 }
local f = Foo()
local r = "none"
try { f.b <- 2 } catch (e) { r = "error" }
print(r + "\n") // expect: error
try { f.c = 3 } catch (e) { r = e }
print(r + "\n") // expect: the index 'c' does not exist
