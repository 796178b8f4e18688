// collectgarbage reclaims reference cycles; resurrectunreachable returns them.
collectgarbage()
print(typeof collectgarbage() + "\n") // expect: integer
print(resurrectunreachable() + "\n") // expect: (null : 0x(nil))
local a = {}, b = {}
a.other <- b
b.other <- a
local w = a.weakref()
a = null; b = null
print((collectgarbage() > 0) + "\n") // expect: true
print(w.ref() + "\n") // expect: (null : 0x(nil))
local c = []
c.append(c)
c = null
local found = resurrectunreachable()
print(typeof found + "\n") // expect: array
