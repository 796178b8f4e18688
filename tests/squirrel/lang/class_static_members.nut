// Static members are shared by all instances and by the class.
class Foo {
    name = "normal variable"
    static classname = "The class name is foo"
    static count = 7
    function getcount() { return count }
}
local a = Foo(), b = Foo()
print(a.classname + "\n")    // expect: The class name is foo
print(Foo.classname + "\n")  // expect: The class name is foo
print(b.getcount() + "\n")   // expect: 7
