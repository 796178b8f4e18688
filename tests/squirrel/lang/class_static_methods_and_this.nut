// Methods called through the class, closures inside methods, and constructors' return values.
class Util {
    static prefix = ">"
    function tag(s) { return prefix + s }
    function maker() { local self = this; return function() { return self.name } }
    name = "util"
    constructor() { return 99 }
}
print(Util.tag("x") + "\n") // expect: >x
local u = Util()
print(typeof u + "\n") // expect: instance
print(u.maker()() + "\n") // expect: util
print((u instanceof Util) + " " + ("tag" in u) + " " + ("nope" in u) + "\n") // expect: true true false
print(("tag" in Util) + "\n") // expect: true
