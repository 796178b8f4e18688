// Class declaration, constructor, members and methods.
class Foo {
    constructor(a) { testy = ["stuff", 1, 2, 3, a] }
    function PrintTesty() { foreach (i, val in testy) ::print("idx = " + i + " = " + val + " \n") }
    testy = null
}
local f = Foo(9)
f.PrintTesty()
// expect: idx = 0 = stuff 
// expect: idx = 1 = 1 
// expect: idx = 2 = 2 
// expect: idx = 3 = 3 
// expect: idx = 4 = 9 
local C = class { x = 1; function get() { return x } }
print(C().get() + "\n") // expect: 1
class Rect {
    constructor(w, h) { width = w; height = h }
    function area() { return width * height }
    x = 0; y = 0; width = null; height = null
}
local rc = Rect(3, 4)
print(rc.area() + " " + rc.x + "\n") // expect: 12 0
rc.x = 5
print(rc.x + " " + Rect(1, 1).x + "\n") // expect: 5 0
