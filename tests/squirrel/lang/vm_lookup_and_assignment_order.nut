// A compound assignment to a field or a global evaluates its value before it reads its target; a
// delegate is read as a table of its own before the _get it holds; foreach reads weak references as
// their targets; a tail call keeps the bound environment only its caller held.
local t = {}
try { t.missing += [] + 1 } catch (e) { print(e + "\n") }
try { t.missing += 1 } catch (e) { print(e + "\n") }
try { undefinedglobal -= {} * 2 } catch (e) { print(e + "\n") }
local o = { n = 1 }
o.n += (o.n = 10)
print(o.n + "\n")
local f = { x = 2 }.setdelegate({ function _get(k) { return 5 } })
print(typeof f.weakref() + " " + f.anything + "\n")
local a = [1, 2]
foreach (i, x in [a.weakref()]) print(typeof x + "\n")
function mk() { local env = { v = 42 }; local g = function() { return v }.bindenv(env); return g() }
print(mk() + "\n")
// expect: arith op + on between 'array' and 'integer'
// expect: the index 'missing' does not exist
// expect: arith op * on between 'table' and 'integer'
// expect: 20
// expect: weakref 5
// expect: array
// expect: 42
