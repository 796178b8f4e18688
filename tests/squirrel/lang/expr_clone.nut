// clone makes shallow copies of tables, arrays and instances.
local a = [1, [2]]
local b = clone a
b[0] = 9
b[1][0] = 8
print(a[0] + " " + a[1][0] + "\n") // expect: 1 8
local d = { hello = @() "hi" }
local t = { x = 1 }.setdelegate(d)
local u = clone t
u.x = 2
print(t.x + " " + u.x + " " + u.hello() + "\n") // expect: 1 2 hi
print((u.getdelegate() == d) + "\n") // expect: true
class P { v = 0 }
local p = P(); p.v = 4
local q = clone p
q.v = 5
print(p.v + " " + q.v + "\n") // expect: 4 5
