// Classes inside tables, members added after declaration with <- and T::name.
FakeNamespace <- { Utils = {} }
class FakeNamespace.Utils.SuperClass {
    constructor() { ::print("FakeNamespace.Utils.SuperClass\n") }
    function DoSomething() { ::print("DoSomething()\n") }
}
function FakeNamespace::Utils::SuperClass::DoSomethingElse() { ::print("DoSomethingElse()\n") }
local testy = FakeNamespace.Utils.SuperClass()
testy.DoSomething()
testy.DoSomethingElse()
// expect: FakeNamespace.Utils.SuperClass
// expect: DoSomething()
// expect: DoSomethingElse()
class Foo { testy = null }
Foo.stuff <- 10
Foo.testy <- "I'm a string"
function Foo::DoSomething(a, b) { return a + b }
local f = Foo()
print(f.stuff + " " + f.testy + " " + f.DoSomething(1, 2) + "\n") // expect: 10 I'm a string 3
