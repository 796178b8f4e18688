// rawget of a slot holding a weak reference yields its target, as indexing does (it yielded the weakref).
local o = { name = "target" }
local t = { w = o.weakref() }
print(typeof t.rawget("w") + " " + t.rawget("w").name + "\n") // expect: table target
class C { w = null }
C.s <- o.weakref()
print(typeof C.rawget("s") + "\n") // expect: table
local i = C()
i.w = o.weakref()
print(typeof i.rawget("w") + "\n") // expect: table
o = null
print(typeof t.rawget("w") + "\n") // expect: null
