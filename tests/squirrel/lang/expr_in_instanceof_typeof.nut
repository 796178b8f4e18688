// in, instanceof and typeof.
local t = { foo = "I'm foo", [123] = "I'm not foo" }
print(("foo" in t) + " " + (123 in t) + " " + ("bar" in t) + "\n") // expect: true true false
local a = [5, 6]
print((1 in a) + " " + (2 in a) + "\n") // expect: true false
class A {}
class B extends A {}
local b = B()
print((b instanceof B) + " " + (b instanceof A) + "\n") // expect: true true
print((A() instanceof B) + "\n") // expect: false
print((5 instanceof A) + "\n")   // expect: false
print(typeof(typeof 1) + "\n")   // expect: string
