// '::' reads the root table a closure was made under (held weakly); setroottable changes it only for
// closures made afterwards, setroot for one closure. Bare names still fall back to the current root.
::x <- 1
local keep = { x = 3 }
local newroot = { print = print, x = 2 }
local mk = function() { return function() { return ::x } }
local g = function() { return ::x }
local bare = function() { return x }
local old = setroottable(newroot)
print(g() + " " + mk()() + " " + bare() + " " + (g.getroot() == old) + "\n") // expect: 1 2 1 true
print(compilestring("return ::x")() + "\n") // expect: 2
g.setroot(keep)
mk.setroot(keep)
print(g() + " " + mk()() + "\n") // expect: 3 2
print(g.bindenv({}).getroot() == keep) // expect: true
print("\n")
local gen = function() { yield ::x }
gen.setroot(keep)
print(resume gen() + "\n") // expect: 3
local w = { x = 9 }
g.setroot(w)
w = null
print(g() + " " + (g.getroot() == null) + "\n") // expect: 2 true
g = function() { ::x <- 77; ::x = 78; return ::x++ }
g.setroot(keep)
print(g() + " " + keep.x + " " + newroot.x + "\n") // expect: 78 79 2
print((::x += 1) + "\n") // expect: 2
// a bare name this lacks is read from the closure's root table but assigned in the current one
local readx = function() { return x }
local sety = function() { y = 5 }
local r1 = setroottable({ x = 20, y = 0, print = print })
print(readx.call({}) + "\n") // expect: 2
sety.call({})
print(getroottable().y + " " + ("y" in r1) + "\n") // expect: 5 false
// once the closure's root table has died, a bare name is looked up in this alone
local dead = function() { return x }
dead.setroot({ x = 1 })
try { print(dead.call({}) + "\n") } catch (e) { print(e + "\n") } // expect: the index 'x' does not exist
print(dead.call({ x = 4 }) + "\n") // expect: 4
