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
