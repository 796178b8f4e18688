// 'constructor' is a name wherever a name is expected, and a function in a table literal.
local constructor = 5
print(constructor + "\n") // expect: 5
local t = {constructor(a) { return a * 2 }}
print(t.constructor(4) + "\n") // expect: 8
