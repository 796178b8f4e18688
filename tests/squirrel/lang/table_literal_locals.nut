// Table and array literals whose entries are locals: order, ternaries, nested literals, errors.
local i = 3, j = "jay", n = null, c = true
local t = {a = i, b = j, c = n, d = c ? i : j, e = [i, j, n], f = {g = i}}
local keys = []
foreach (k, v in t) keys.append(k)
print(keys.reduce(@(x, y) x + " " + y) + "\n") // expect: a c b e d f
print(t.a + " " + t.b + " " + (t.c == null) + " " + t.d + " " + t.e.len() + " " + t.f.g + "\n") // expect: 3 jay true 3 3 3
local a = [i, j, c ? i : j, !c ? i : j, n, [i]]
print(a.len() + " " + a[0] + a[1] + a[2] + a[3] + " " + (a[4] == null) + " " + a[5][0] + "\n") // expect: 6 3jay3jay true 3
local big = {k0 = i, k1 = i, k2 = i, k3 = i, k4 = i, k5 = i, k6 = i, k7 = i, k8 = i}
local bk = []
foreach (k, v in big) bk.append(k)
print(bk.reduce(@(x, y) x + " " + y) + "\n") // expect: k1 k0 k3 k2 k5 k4 k7 k6 k8
local w = {
    x = i,
    y = j
}
print(w.x + w.y + "\n") // expect: 3jay
local s = [i,
    j]
print(s.len() + "\n") // expect: 2
enabledebuginfo(true)
local body = compilestring("local p = 1, q = 2\nlocal u = {a = p,\n  b = q}\nlocal v = [p,\n  q]\nreturn u.b + v[1]", "lits")
local lines = []
setdebughook(function(type, src, line, fname) { if (type == 'l') lines.append(line) })
local r = body()
setdebughook(null)
print(r + ": " + lines.reduce(@(x, y) x + " " + y) + "\n") // expect: 4: 1 2 4 6
