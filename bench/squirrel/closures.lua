-- Closure calls with captured variables.
local function adder(k) return function(v) return v + k end end
local inc, dec, acc = adder(3), adder(-2), 0
for i = 0, 19999999 do acc = dec(inc(acc)) % 999983 end
print(acc)
