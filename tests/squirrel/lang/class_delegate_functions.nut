// The class and instance default delegates.
class Foo { a = 1; function m() { return "m" } }
print(Foo.rawin("a") + " " + Foo.rawin("zz") + "\n") // expect: true false
print(Foo.rawget("a") + "\n")                        // expect: 1
Foo.rawset("a", 2)
Foo.newmember("nm", 3)
Foo.rawnewmember("sm", 4, null, true)
print(Foo.nm + " " + Foo.sm + "\n")                  // expect: 3 4
print(Foo().a + "\n")                                // expect: 2
local i = Foo.instance()
print(typeof i + " " + i.a + "\n")                   // expect: instance 2
print(i.rawin("m") + "\n")                           // expect: true
i.rawset("a", 5)
print(i.rawget("a") + "\n")                          // expect: 5
print((i.getclass() == Foo) + "\n")                  // expect: true
print(typeof Foo.tostring() + " " + typeof i.tostring() + "\n") // expect: string string
