// A class with a base takes a copy of each function given to it, its 'base' that class's base; a class
// without one takes the function itself. The function given keeps its own 'base'.
class A { function g() { return "A" } }
class P { function g() { return "P" } }
class C { function f() { return base } }
class D extends A {}
D.h <- C.f
print((D.h == C.f) + " " + C().f() + " " + (D().h() == A) + "\n") // expect: false (null : 0x(nil)) true
class E extends A { function f() { return base.g() } }
class F extends P {}
F.h <- E.f
print((F.h == E.f) + " " + E().f() + " " + F().h() + "\n") // expect: false A P
local fr = function() { return base }
class G extends P {}
G.k <- fr
class I {}
I.k <- fr
print((G.k == fr) + " " + (I.k == fr) + " " + (G().k() == P) + " " + I().k() + " " + fr() + "\n") // expect: false true true (null : 0x(nil)) (null : 0x(nil))
class J extends A { static s = function() { return base } }
print((J.s() == A) + "\n") // expect: true
// Its functions hold no reference to the class: it goes with its last reference, no collection needed.
local K = class extends A { function f() { return base.g() } }
local m = K.f, w = K.weakref()
K = null
print((w.ref() == null) + " " + m() + "\n") // expect: true A
// Fields and metamethods take the function itself.
class L extends A { x = 1; function _tostring() { return typeof base } }
L.x <- function() { return base }
print(L().x() + " " + L().tostring() + "\n") // expect: (null : 0x(nil)) null
