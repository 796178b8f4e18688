// An instantiated class still takes methods and statics, never fields; instances only change fields.
class A { x = 1; function who() { return "A" } }
local a = A(), b = A()
try { a.who = function() { return "x" } } catch (e) { print(e + "\n") }
print(b.who() + "\n")
A.later <- function() { return "later " + x }
print(a.later() + "\n")
try { A.count <- 0 } catch (e) { print(e + "\n") }
try { A.x = 5 } catch (e) { print(e + "\n") }
try { A.y <- 2 } catch (e) { print(e + "\n") }
try { A.newmember("z", 2) } catch (e) { print(e + "\n") }
A.newmember("m", @() "m")
print(a.m() + "\n")
class B {}
print(typeof B(1, 2) + "\n")
class C { function _newslot(k, v) { print("newslot " + k + "\n") } function _delslot(k) { print("delslot " + k + "\n") } }
local c = C()
c.q <- 1
delete c.q
try { a.q <- 1 } catch (e) { print(e + "\n") }
try { delete a.x } catch (e) { print(e + "\n") }
try { delete [1][0] } catch (e) { print(e + "\n") }
try { local n = null; n.y <- 1 } catch (e) { print(e + "\n") }
// expect: the index 'who' does not exist
// expect: A
// expect: later 1
// expect: trying to modify a class that has already been instantiated
// expect: trying to set 'class'
// expect: trying to modify a class that has already been instantiated
// expect: trying to modify a class that has already been instantiated
// expect: m
// expect: instance
// expect: newslot q
// expect: delslot q
// expect: class instances do not support the new slot operator
// expect: cannot delete a slot from instance
// expect: attempt to delete a slot from a array
// expect: indexing null with string
