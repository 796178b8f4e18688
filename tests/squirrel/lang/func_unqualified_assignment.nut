// Assigning an unqualified name stores into `this` (its delegates, then its _set); only what neither
// takes goes to an existing slot of the root table. A `this` that cannot hold slots refuses at once.
::gx <- 0
class A {
  function _set(k, v) { ::print("set " + k + "=" + v + "\n"); if (k == "hy") throw null }
  function m() { gx = 5; gx++; ::print(::gx + "\n"); hy = 6 }
}
try { A().m() } catch (e) print(e + "\n")
// expect: set gx=5
// expect: set gx=1
// expect: 0
// expect: set hy=6
// expect: the index 'hy' does not exist
class B { function m() { gx = 7; gx += 1 } }
B().m(); print(::gx + "\n") // expect: 8
local t = { function m() { gx = 9; nope = 1 } }
t.setdelegate({ gx = 100 })
try { t.m() } catch (e) print(e + "\n") // expect: the index 'nope' does not exist
print(t.gx + " " + ::gx + "\n") // expect: 9 8
local f = function() { try { gx = 1 } catch (e) ::print(e + "\n"); try { gx++ } catch (e) ::print(e + "\n") }
f.call(B)
// expect: trying to set 'class'
// expect: trying to set 'class'
f.call([1])
// expect: indexing array with string
// expect: indexing array with string
f.call(3)
// expect: trying to set 'integer'
// expect: trying to set 'integer'
print(::gx + "\n") // expect: 8
local a = [1]
foreach (k in ["x", true, null, 1.5]) try { a[k] = 2 } catch (e) print(e + "\n")
// expect: indexing array with string
// expect: indexing array with bool
// expect: indexing array with null
// expect: the index '1.5' does not exist
