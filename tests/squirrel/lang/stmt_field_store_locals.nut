// 'local.name <- local' and 'local.name = local' statements: every kind of object, errors, metamethods.
local t = {}, v = 1, k = "x"
t.x <- v
t.x = t
t.y <- t
print((t.x == t) + " " + (t.y == t) + "\n") // expect: true true
local d = {_newslot = function(key, val) { ::log.append("newslot " + key) }, _set = function(key, val) { ::log.append("set " + key) }}
::log <- []
local w = {}.setdelegate(d), u = 5
w.a <- u
w.b = u
print(::log.reduce(@(a, b) a + ", " + b) + " " + w.len() + "\n") // expect: newslot a, set b 0
// a metamethod that drops the last reference to the object its assignment runs on
local victim = {}
victim.setdelegate({_newslot = function(key, val) { victim = null; ::log.append(key + "=" + val) }})
local eight = 8
victim.q <- eight
print(::log.top() + " " + (victim == null) + "\n") // expect: q=8 true
class C { f = 0; static s = 1 }
local c = C(), nine = 9
c.f = nine
print(c.f + "\n") // expect: 9
local errs = []
foreach (o in [null, 3, "s", [1], c, C])
    try { o.g = nine } catch (e) { errs.append(e) }
foreach (o in [null, 3, "s", [1], c])
    try { o.g <- nine } catch (e) { errs.append(e) }
foreach (e in errs) print(e + "\n")
// expect: trying to set 'null'
// expect: trying to set 'integer'
// expect: trying to set 'string'
// expect: indexing array with string
// expect: the index 'g' does not exist
// expect: trying to set 'class'
// expect: indexing null with string
// expect: indexing integer with string
// expect: indexing string with string
// expect: indexing array with string
// expect: class instances do not support the new slot operator
try { C.h <- nine } catch (e) { print(e + "\n") } // expect: trying to modify a class that has already been instantiated
try { t.missing = v } catch (e) { print(e + "\n") } // expect: the index 'missing' does not exist
// the line of an error and the lines a debug hook hears, for one-line and multi-line statements
enabledebuginfo(true)
local body = compilestring("local o = {}, p = 1\no.a <- p\no.b <-\n  p\no.a = p\nlocal n = null\nn.c = p", "lines")
local lines = []
setdebughook(function(type, src, line, fname) { if (type == 'l') lines.append(line) })
try { body() } catch (e) { lines.append(e) }
setdebughook(null)
print(lines.reduce(@(a, b) a + " " + b) + "\n") // expect: 1 2 3 5 6 7 trying to set 'null'
