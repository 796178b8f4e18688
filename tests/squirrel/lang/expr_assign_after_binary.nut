// An assignment to a binary expression whose leftmost operand is a local: the whole expression takes
// the assigned value, the binary expression is still evaluated, and nothing is stored.
local a = 1, b = 2, c = 5
print((a + b = c) + "\n") // expect: 5
print((a < b || b = 7) + "\n") // expect: 7
print(a + " " + b + " " + c + "\n") // expect: 1 2 5
local t = {}
try { a + t = 3 } catch (e) { print(e + "\n") } // expect: arith op + on between 'integer' and 'table'
