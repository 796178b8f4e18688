// A computed key in a table literal or class body is a comma expression: its last value is the key.
local t = { [1, 2] = 3 }
foreach (k, v in t) print(k + "=" + v + "\n") // expect: 2=3
class C { [1, "a"] = 5 }
print(C.a + "\n") // expect: 5
