// Inheritance, overriding, base calls and getbase.
class Foo {
    function DoSomething() { ::print("I'm the base\n") }
    function DoIt() { DoSomething() }
    val = "foo"
}
class SuperFoo extends Foo {
    function DoSomething() { base.DoSomething(); ::print("I'm doing something\n") }
}
local s = SuperFoo()
s.DoSomething()
// expect: I'm the base
// expect: I'm doing something
class Derived2 extends Foo {
    function DoSomething() { ::print("I'm the derived\n") }
    function DoIt() { base.DoIt() }
}
Derived2().DoIt() // expect: I'm the derived
print(s.val + "\n") // expect: foo
print((SuperFoo.getbase() == Foo) + "\n") // expect: true
print(Foo.getbase() + "\n") // expect: (null : 0x(nil))
print((s.getclass() == SuperFoo) + "\n") // expect: true
