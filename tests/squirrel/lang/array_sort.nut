// sort with the default order and with a compare function.
function show(arr) { local s = ""; foreach (v in arr) s += v + ","; return s }
local a = [5, 3, 9, 1, 7, 2]
a.sort()
print(show(a) + "\n") // expect: 1,2,3,5,7,9,
local s = ["pear", "apple", "fig"]
s.sort()
print(show(s) + "\n") // expect: apple,fig,pear,
function custom_compare(a, b) { if (a > b) return -1; else if (a < b) return 1; return 0 }
a.sort(custom_compare)
print(show(a) + "\n") // expect: 9,7,5,3,2,1,
local m = [2.5, 1, 3]
m.sort()
print(show(m) + "\n") // expect: 1,2.5,3,
local big = []
for (local i = 0; i < 200; i++) big.append((i * 37) % 101)
big.sort()
local ok = true
for (local i = 1; i < big.len(); i++) if (big[i - 1] > big[i]) ok = false
print(ok + "\n") // expect: true
