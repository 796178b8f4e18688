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
// Weak references among the elements read as their targets (sort's comparator gets them as stored).
local wx = {v = 1}, wy = {v = 2}
local wa = [wx.weakref(), wy.weakref()]
local seen = []
wa.map(@(e) seen.push("map:" + typeof e))
wa.filter(@(i, e) seen.push("filter:" + typeof e))
wa.reduce(function(p, q) { seen.push("reduce:" + typeof p + "," + typeof q); return p })
local wb = [wx.weakref()], wc = [wx.weakref(), wy.weakref()]
wb.apply(@(e) seen.push("apply:" + typeof e))
wc.sort(function(p, q) { seen.push("sort:" + typeof p); return 0 })
print(seen.reduce(@(p, q) p + " " + q) + "\n") // expect: map:table map:table filter:table filter:table reduce:table,table apply:table sort:weakref sort:weakref sort:weakref
print(wa.find(wx) + " " + wa.find(wa.top()) + " " + typeof wa.filter(@(i, e) true).top() + "\n") // expect: 0 (null : 0x(nil)) table
