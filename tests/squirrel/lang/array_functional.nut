// map, apply, reduce and filter.
local a = [1, 2, 3, 4]
function show(arr) { local s = ""; foreach (v in arr) s += v + ","; return s }
print(show(a.map(@(x) x * 10)) + "\n")    // expect: 10,20,30,40,
print(show(a) + "\n")                     // expect: 1,2,3,4,
a.apply(@(x) x + 1)
print(show(a) + "\n")                     // expect: 2,3,4,5,
print(a.reduce(@(p, c) p + c) + "\n")     // expect: 14
print([7].reduce(@(p, c) p + c) + "\n")   // expect: 7
print([].reduce(@(p, c) p + c) + "\n")    // expect: (null : 0x(nil))
print(show(a.filter(@(i, v) v % 2 == 0)) + "\n") // expect: 2,4,
print(show(a.filter(@(i, v) i > 1)) + "\n")      // expect: 4,5,
