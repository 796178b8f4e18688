// Closure calls with captured variables.
function adder(k) { return function(v) { return v + k } }
local inc = adder(3), dec = adder(-2), acc = 0
for (local i = 0; i < 20000000; i++) acc = dec(inc(acc)) % 999983
print(acc + "\n")
