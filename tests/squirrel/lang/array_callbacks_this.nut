// The callbacks of map, apply, reduce and filter get the array as `this` and walk the length it had
// at the start; sort uses a comparator only when it is its sole argument.
local a = [3, 1, 2]
print(a.map(@(x) this == a).top() + "\n") // expect: true
print(a.reduce(@(p, c) this.len()) + "\n") // expect: 3
print(a.filter(@(i, v) typeof this == "array").len() + "\n") // expect: 3
a.apply(function(x) { return this.len() * 10 + x })
print(a[0] + " " + a[2] + "\n") // expect: 33 32
local s = [1, 2, 3, 4]
local seen = s.map(function(x) { if (x == 2) this.pop(); return x })
print(seen[2] + " " + seen[3] + " " + s.len() + "\n") // expect: 3 3 3
local g = [1, 2, 3]
print(g.filter(function(i, v) { this.append(v); return true }).len() + " " + g.len() + "\n") // expect: 3 6
local b = [3, 1, 2]
b.sort(@(x, y) y <=> x, 1)
print(b[0] + " " + b[2] + "\n") // expect: 1 3
b.sort(@(x, y) y <=> x)
print(b[0] + " " + b[2] + "\n") // expect: 3 1
try { b.sort(@(x) 0) } catch (e) { print(e + "\n") } // expect: wrong number of parameters
print([1].sort(@(x) 0) + "\n") // expect: (null : 0x(nil))
