// _newslot intercepts new slots; _delslot intercepts delete.
local log = []
local d = {
    _newslot = function(k, v) { log.append("new " + k + "=" + v); rawset(k, v * 2) }
    _delslot = function(k) { log.append("del " + k) }
}
local t = {}.setdelegate(d)
t.a <- 5
print(t.a + "\n") // expect: 10
t.a <- 7
print(t.a + "\n") // expect: 7
delete t.a
print(("a" in t) + "\n") // expect: true
foreach (l in log) print(l + "\n")
// expect: new a=5
// expect: del a
