// The function delegate: call, pcall, acall, pacall.
function add(a, b) { return this.bias + a + b }
local env = { bias = 100 }
print(add.call(env, 1, 2) + "\n")       // expect: 103
print(add.pcall(env, 3, 4) + "\n")      // expect: 107
print(add.acall([env, 5, 6]) + "\n")    // expect: 111
print(add.pacall([env, 7, 8]) + "\n")   // expect: 115
local bad = function() { throw "bad" }
local r = "none"
try { bad.pcall(this) } catch (e) { r = e }
print(r + "\n") // expect: bad
// an empty argument array gives no `this`: only callee, which checks no parameters, runs without one
print(type(callee.acall([])) + " " + type(callee.pacall([])) + "\n") // expect: function function
try { print.acall([]) } catch (e) { print(e + "\n") } // expect: wrong number of parameters
