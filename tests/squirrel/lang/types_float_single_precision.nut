// Floats are 32-bit: 2^24 + 1 is not representable.
local f = 16777216.0
print((f + 1.0 == f) + "\n")  // expect: true
print((f + 2.0 == f) + "\n")  // expect: false
print((0.1 + 0.2) + "\n")     // expect: 0.3
print((1.0e38 * 10 > 1.0e38) + "\n") // expect: true
local big = 1.0e38 * 10.0
print((big == big * 2) + "\n") // expect: true
print(16777217 .tofloat().tointeger() + "\n") // expect: 16777216
