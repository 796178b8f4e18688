// newmember and rawnewmember take their operands from the end of the argument list as Squirrel 3.1
// does: a fifth argument is the static flag, and with more the last four are class, key, value and
// attributes. A class with instances ignores new fields given through rawset.
class A { x = 1 }
print(A.newmember("k", 1, "attr") + "\n") // expect: attr
print(A.getattributes("k") + "\n") // expect: attr
print(A.newmember("s", 2, null, true) + "\n") // expect: (null : 0x(nil))
print(A.newmember("d", A, 10, 20, 30) + "\n") // expect: 30
print(A.getattributes(10) + " " + A.rawget(10) + "\n") // expect: 30 20
try { A.newmember("d", 1, A, 2, 3) } catch (e) { print(e + "\n") } // expect: new member only works with classes
try { A.rawnewmember("f", 1, 2, false, 3) } catch (e) { print(e + "\n") } // expect: new member only works with classes
local i = A()
A.rawset("x", 5)
A.rawset("y", 6)
print(A.rawget("x") + " " + A.rawin("y") + "\n") // expect: 1 false
A.rawset("m", function() { return 7 })
print(i.m() + "\n") // expect: 7
try { A.rawset(null, 1) } catch (e) { print(e + "\n") } // expect: null key
try { i.rawset(null, 1) } catch (e) { print(e + "\n") } // expect: null key
try { A.rawnewmember(null, 1) } catch (e) { print(e + "\n") } // expect: null key
