// class.instance() skips the constructor; it can be called explicitly.
class Foo { v = 0; constructor(x) { v = x; ::print("ctor\n") } }
local i = Foo.instance()
print(i.v + "\n") // expect: 0
i.constructor(5)  // expect: ctor
print(i.v + "\n") // expect: 5
