// A local function is declared after its body, as in Squirrel 3.1: inside the body its name is a global
// (this broke when the local was declared first, so the function saw itself).
function f(n) { return "global " + n }
local function f(n) { return f(n + 1) }
print(f(1) + "\n") // expect: global 2
local function g(n) { return n == 0 ? 0 : g(n - 1) }
g(3)
// expect runtime error: the index 'g' does not exist
