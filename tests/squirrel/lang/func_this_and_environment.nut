// 'this' is the object the function was indexed from; bindenv fixes it.
local t = { name = "t", who = function() { return name } }
print(t.who() + "\n") // expect: t
local u = { name = "u" }
u.who <- t.who
print(u.who() + "\n") // expect: u
local env = { name = "bound" }
local bound = t.who.bindenv(env)
u.b <- bound
print(u.b() + "\n")   // expect: bound
name <- "root"
local free = t.who
print(free() + "\n")  // expect: root
print(t.who.call({ name = "called" }) + "\n") // expect: called
