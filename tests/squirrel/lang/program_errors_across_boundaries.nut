// Errors raised inside callbacks, metamethods, generators and threads reach the enclosing try.
local r = []
try { [3, 1, 2].sort(function(a, b) { throw "in sort" }) } catch (e) { r.append(e) }
try { [1].map(@(x) x.missing) } catch (e) { r.append("map: " + e) }
class Getter { function _get(k) { throw "get " + k } }
try { Getter().foo } catch (e) { r.append(e) }
function gen() { yield 1; throw "in gen" }
local g = gen()
resume g
try { resume g } catch (e) { r.append(e) }
local t = newthread(function() { throw "in thread" })
try { t.call() } catch (e) { r.append(e) }
try { compilestring("}")() } catch (e) { r.append("compile") }
foreach (x in r) print(x + "\n")
// expect: in sort
// expect: map: the index 'missing' does not exist
// expect: get foo
// expect: in gen
// expect: in thread
// expect: compile
function nested() { try { throw "inner" } catch (e) { return "handled " + e } }
print(nested() + "\n") // expect: handled inner
local depth = 0
function rethrow(n) { try { if (n == 0) throw "deep"; rethrow(n - 1) } catch (e) { depth++; throw e } }
try { rethrow(5) } catch (e) { print(e + " " + depth + "\n") } // expect: deep 6
