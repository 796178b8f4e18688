// Generators chained into a pipeline: numbers, filtered, mapped, taken.
function naturals() { local n = 1; while (true) yield n++ }
function filtered(gen, pred) { foreach (v in gen) if (pred(v)) yield v }
function mapped(gen, f) { foreach (v in gen) yield f(v) }
function take(gen, n) { local out = []; foreach (v in gen) { if (out.len() == n) break; out.append(v) } return out }
local squaresOfOdds = take(mapped(filtered(naturals(), @(x) x % 2), @(x) x * x), 5)
foreach (v in squaresOfOdds) print(v + " ")
print("\n") // expect: 1 9 25 49 81 
function fibgen() { local a = 0, b = 1; while (true) { yield a; local t = a + b; a = b; b = t } }
local f = fibgen(), s = ""
for (local i = 0; i < 10; i++) s += (resume f) + ","
print(s + "\n") // expect: 0,1,1,2,3,5,8,13,21,34,
