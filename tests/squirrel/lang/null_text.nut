// null as text, in a concatenation and from print.
print(null)
print("\n")
print(null + "a\n")
local x = null
print("x=" + x + "\n")
// expect: (null : 0x(nil))
// expect: (null : 0x(nil))a
// expect: x=(null : 0x(nil))
