// The default delegates of integers, floats and bools.
local i = 65, f = 3.7, n = -3.7
print(i.tofloat() + "\n")        // expect: 65
print(typeof i.tofloat() + "\n") // expect: float
print(i.tostring() + "\n")       // expect: 65
print(i.tochar() + "\n")         // expect: A
print(i.tointeger() + "\n")      // expect: 65
print(f.tointeger() + "\n")      // expect: 3
print(n.tointeger() + "\n")      // expect: -3
print(f.tostring() + "\n")       // expect: 3.7
print((66.9).tochar() + "\n")    // expect: B
print(true.tointeger() + "\n")   // expect: 1
print(false.tofloat() + "\n")    // expect: 0
print(true.tostring() + "\n")    // expect: true
print(i.weakref() + "\n")        // expect: 65
print(f.weakref() + "\n")        // expect: 3.7
