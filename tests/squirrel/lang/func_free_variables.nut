// Closures capture outer locals by reference; writes are shared.
local x = 10, y = 20
local testy = "I'm testy"
function foo(a, b) { return testy + (a + b + x + y) }
print(foo(1, 2) + "\n") // expect: I'm testy33
x = 100
print(foo(1, 2) + "\n") // expect: I'm testy123
function counter() {
    local n = 0
    return { inc = function() { n++; return n }, get = function() { return n } }
}
local c = counter()
c.inc(); c.inc()
print(c.get() + "\n")   // expect: 2
local d = counter()
print(d.inc() + " " + c.inc() + "\n") // expect: 1 3
local setter = function(v) { x = v }
setter(7)
print(x + "\n")         // expect: 7
