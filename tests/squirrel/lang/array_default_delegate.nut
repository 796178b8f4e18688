// The array default delegate.
local a = [1, 2]
a.append(3); a.push(4)
print(a.len() + " " + a.top() + "\n") // expect: 4 4
a.extend([5, 6])
print(a.len() + "\n")                 // expect: 6
print(a.pop() + " " + a.len() + "\n") // expect: 6 5
a.insert(0, 0)
a.insert(6, 99)
function show(arr) { local s = ""; foreach (v in arr) s += v + ","; return s }
print(show(a) + "\n")                 // expect: 0,1,2,3,4,5,99,
a.remove(6)
a.remove(0)
print(show(a) + "\n")                 // expect: 1,2,3,4,5,
a.resize(7, "z")
print(show(a) + "\n")                 // expect: 1,2,3,4,5,z,z,
a.resize(2)
print(show(a) + "\n")                 // expect: 1,2,
a.resize(3)
print(show(a) + "\n")                 // expect: 1,2,(null : 0x(nil)),
a.reverse()
print(show(a) + "\n")                 // expect: (null : 0x(nil)),2,1,
local s = [10, 20, 30, 40, 50]
print(show(s.slice(1, 3)) + "\n")     // expect: 20,30,
print(show(s.slice(-2)) + "\n")       // expect: 40,50,
print(show(s.slice(1, -1)) + "\n")    // expect: 20,30,40,
print(s.find(30) + " " + s.find(31) + "\n") // expect: 2 (null : 0x(nil))
s.clear()
print(s.len() + "\n")                 // expect: 0
