// Member defaults are copied verbatim: containers are shared between instances.
class Foo { myarray = [1, 2, 3]; mytable = {} }
local a = Foo(), b = Foo()
a.myarray.append(4)
print(b.myarray.len() + "\n") // expect: 4
class Bar {
    myarray = null
    constructor() { myarray = [1, 2, 3] }
}
local c = Bar(), d = Bar()
c.myarray.append(4)
print(d.myarray.len() + "\n") // expect: 3
