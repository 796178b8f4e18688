// Constructors chain through base.constructor().
class BaseClass {
    constructor() { ::print("Base constructor\n") }
}
class ChildClass extends BaseClass {
    constructor() { base.constructor(); ::print("Child constructor\n") }
}
local test = ChildClass()
// expect: Base constructor
// expect: Child constructor
class NoCtor extends BaseClass {}
NoCtor() // expect: Base constructor
class VarCtor {
    constructor(...) { n = vargv.len() }
    n = 0
}
print(VarCtor(1, 2, 3).n + "\n") // expect: 3
// A constructor that ends in a call (a tail call) still gives its instance, however it was set.
class TcBase { function g() { return "g" } }
class Tc extends TcBase { v = 1; function h() { return 5 } constructor() { v = 2; return h() } }
class Td extends TcBase { v = 3 }
Td.constructor <- function() { return base.g() }
print(typeof Tc() + " " + Tc().v + " " + typeof Td() + " " + Td().v + "\n") // expect: instance 2 instance 3
