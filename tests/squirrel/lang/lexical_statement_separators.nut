// Statements end at a newline, a ';' or before '}'.
local a = 1; local b = 2; print(a + b + "\n") // expect: 3
function f() { return 5 }
print(f() + "\n") // expect: 5
if (true) { print("x\n") } // expect: x
