// Array construction, indexing and the array() builtin.
local a = ["I'm a string", 123]
print(typeof a[0] + " " + typeof a[1] + "\n") // expect: string integer
local b = [null]
b[0] = a[1]
print(b[0] + "\n") // expect: 123
local c = array(3)
print(c.len() + " " + c[2] + "\n") // expect: 3 (null : 0x(nil))
local d = array(2, "x")
print(d[0] + d[1] + "\n") // expect: xx
local e = [1, "string!", [], {}]
print(e.len() + "\n") // expect: 4
print([].len() + "\n") // expect: 0
print(typeof a.tostring() + "\n") // expect: string
