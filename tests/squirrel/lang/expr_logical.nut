// && and || short-circuit and yield one of their operands.
print((1 && 2) + "\n")       // expect: 2
print((null && 2) + "\n")    // expect: (null : 0x(nil))
print((null || 5) + "\n")    // expect: 5
print((3 || 5) + "\n")       // expect: 3
print((!null) + "\n")        // expect: true
print((!1) + "\n")           // expect: false
print((!"x") + "\n")         // expect: false
local calls = 0
function side() { calls++; return true }
local r = null && side()
r = 1 || side()
print(calls + "\n")          // expect: 0
r = 1 && side()
print(calls + "\n")          // expect: 1
