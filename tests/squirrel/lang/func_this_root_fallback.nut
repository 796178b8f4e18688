// A name looked up in `this` (bare or as this.name) that `this` lacks comes from the root table, its
// delegates and default methods included, whatever `this` is.
print((function() { return this.print == print }).call(5) + "\n") // expect: true
print((function() { return this.len == getroottable().len }).call(null) + "\n") // expect: true
try { (function() { return this.len() }).call(true) } catch (e) { print(e + "\n") } // expect: parameter 0 has an invalid type 'bool' ; expected: 'table'
getroottable().setdelegate({ zz = 7 })
print((function() { return this.zz + zz }).call({}) + "\n") // expect: 14
print((function() { return zz }).call(2) + "\n") // expect: 7
getroottable().setdelegate(null)
try { (function() { local t = this; return t.print }).call({}) } catch (e) { print(e + "\n") } // expect: the index 'print' does not exist
local o = { x = 1 }
print((function() { this.x += 2; this.x++; this.y <- this.x; return this.y }).call(o) + "\n") // expect: 4

// so does this[k], also written (this)[k] or (this).name; a copy of this in another local does not
::gv <- 1
::arr <- [42]
::fn <- function() { return ::gv }
local g = function(k) { this[k] = this[k] + 1; this[k] += 2; this[k]++; ++this[k]; return this["fn"]() }
print(g.call({ fn = fn }, "gv") + " " + ::gv + "\n") // expect: 6 6
print((function(k) { return this[k][0] + (this)[k][0] + (this).arr[0] }).call({}, "arr") + "\n") // expect: 126
print((function(k) { this[k] <- 3; return this[k] + ::gv }).call({}, "gv") + "\n") // expect: 9
print((function() { local t = this; return "print" in t }).call({}) + "\n") // expect: false

// errors inside call() are reported as they pass back through it
// expect stderr: AN ERROR HAS OCCURED [parameter 0 has an invalid type 'bool' ; expected: 'table']
// expect stderr: AN ERROR HAS OCCURED [the index 'print' does not exist]
