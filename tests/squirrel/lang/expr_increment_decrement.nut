// Prefix and postfix ++/-- on locals, slots and array elements.
local i = 5
print(i++ + "\n")  // expect: 5
print(i + "\n")    // expect: 6
print(++i + "\n")  // expect: 7
print(i-- + "\n")  // expect: 7
print(--i + "\n")  // expect: 5
local t = { n = 1 }
t.n++
++t.n
print(t.n + "\n")  // expect: 3
local a = [10]
a[0]--
print(a[0] + "\n") // expect: 9
local f = 1.5
f++
print(f + "\n")    // expect: 2.5
g <- 0
::g++
print(g + "\n")    // expect: 1
