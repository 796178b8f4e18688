// Weak references follow their target and become null when it dies.
local t = {}
local a = ["first", "second", "third"]
t.thearray <- a.weakref()
print(t.thearray[0] + "\n") // expect: first
print(typeof t.thearray + "\n") // expect: array
a = 123
print(typeof t.thearray + "\n") // expect: null
local obj = {}
local weakobj = obj.weakref()
print(typeof weakobj + "\n") // expect: weakref
print(typeof weakobj.ref() + "\n") // expect: table
print((weakobj.ref() == obj) + "\n") // expect: true
obj = null
print(weakobj.ref() + "\n") // expect: (null : 0x(nil))
print((5).weakref() + " " + true.weakref() + "\n") // expect: 5 true
print(typeof weakobj.weakref() + "\n") // expect: weakref
