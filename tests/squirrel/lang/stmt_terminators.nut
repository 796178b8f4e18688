// A statement ending in '}' needs no ';' before the next one on its line; call arguments may leave
// out their commas; a function body may be any statement.
local function sq(x) { return x * x; } print(sq(3) + "\n");
local t = { a = 1 } print(t.a + "\n")
function add(a, b) { return a + b } print(add(1 2) + "\n")
function one() return 1; print(one() + "\n")
local f = function() return 2; print(f() + "\n")
local n = 0
do n++
while (n < 3)
print(n + "\n")
// expect: 9
// expect: 1
// expect: 3
// expect: 1
// expect: 2
// expect: 3
