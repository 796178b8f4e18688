// Function statements, local functions, expressions and T::name declarations.
function ciao(a, b, c) { return a + b - c }
print(ciao(1, 2, 3) + "\n") // expect: 0
local function tuna(a) { return a * 2 }
print(tuna(4) + "\n") // expect: 8
local f = function(x) { return x + 1 }
print(f(1) + "\n") // expect: 2
T <- {}
function T::hello(n) { return "hello " + n }
print(T.hello("t") + "\n") // expect: hello t
T2 <- { function inner(a, b) { return a * b } }
print(T2.inner(6, 7) + "\n") // expect: 42
print(("ciao" in getroottable()) + " " + ("tuna" in getroottable()) + "\n") // expect: true false
function noret() {}
print(noret() + "\n") // expect: (null : 0x(nil))
