// +=, -=, *=, /=, %= on locals, table slots and array elements.
local a = 10
a += 5; print(a + "\n")   // expect: 15
a -= 3; print(a + "\n")   // expect: 12
a *= 2; print(a + "\n")   // expect: 24
a /= 5; print(a + "\n")   // expect: 4
a %= 3; print(a + "\n")   // expect: 1
local s = "ab"
s += "cd"; print(s + "\n") // expect: abcd
local t = { v = 2 }
t.v *= 10; print(t.v + "\n") // expect: 20
local arr = [1, 2]
arr[1] += 40; print(arr[1] + "\n") // expect: 42
