// Runaway recursion raises "stack overflow" instead of crashing.
function f(n) { return 1 + f(n + 1) }
try { f(0) } catch (e) { print(e + "\n") } // expect: stack overflow
function g() { return g() + 1 }
g()
// expect runtime error: stack overflow
