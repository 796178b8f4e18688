// Operators on locals, literals and immediates, loops and member reads take shortcuts in the VM;
// they must give exactly what the general paths give.
local i = 7, f = 2.5, s = "ab", n = null
print((i + 1) + " " + (i - f) + " " + (s + i) + " " + (i + s) + " " + (s + f) + "\n") // expect: 8 4.5 ab7 7ab ab2.5
print((i == 7.0) + " " + (i != 7) + " " + (i < f) + " " + (f <= i) + " " + (s < "b") + "\n") // expect: true false false true true
print((i <=> 9) + " " + (i % 3) + " " + (i / 2) + " " + (i >>> 1) + " " + (i ^ 3) + "\n") // expect: -1 1 3 3 4
print((n == null) + " " + (n != i) + "\n") // expect: true true
local m = -9223372036854775807 - 1 // the reference dies on m / -1 (a division trap); ours raises an error
try { print(m / -1) } catch (e) { print(e + "\n") } // expect: integer overflow
print((m % -1) + "\n") // expect: 0
try { print(i / 0) } catch (e) { print(e + "\n") } // expect: division by zero
try { print(i < s) } catch (e) { print(e + "\n") } // expect: comparison between '7' and 'ab'
try { print(f & 1) } catch (e) { print(e + "\n") } // expect: bitwise op between 'float' and 'integer'

// a metamethod that grows the stack deeply while its result is on the way to a slot
function deep(k) { return k == 0 ? 0 : 1 + deep(k - 1) }
class V {
    v = 0
    constructor(x) { v = x }
    function _add(o) { return V(v + o.v + deep(2000) - 2000) }
    function _cmp(o) { return v <=> o.v }
}
local a = V(1), b = V(2)
local c = a + b
print(c.v + " " + (a < b) + " " + ((a + b + a).v) + "\n") // expect: 3 true 4

// for loops: the condition runs after the body; && and ?: jump inside it
local out = ""
for (local k = 0, j = 10; k < 5 && j > 6; k++, j--) {
    if (k == 1) continue
    out += k + ":" + j + " "
}
print(out + "\n") // expect: 0:10 2:8 3:7 
local count = 0
for (local k = 0; k < 0; k++) count++
for (local k = 3; k ? true : false; k--) count += 10
for (;;) { if (++count > 35) break }
print(count + "\n") // expect: 36

// members read through a cache per instruction: the same code on different classes
class P { x = 1; y = 2; function sum() { return x + y } }
class Q { pad = 0; y = 20; x = 10; function sum() { return x + y } }
function getx(o) { return o.x }
function setx(o, val) { o.x = val; return o.x }
local results = []
foreach (o in [P(), Q(), P(), Q()]) results.append(getx(o) + "/" + setx(o, getx(o) * 3) + "/" + o.sum())
print(results.reduce(@(p, q) p + " " + q) + "\n") // expect: 1/3/5 10/30/50 1/3/5 10/30/50
for (local r = 0; r < 3; r++) {
    local T = class { u = r; t = r * 2; function get() { return u + t } }
    print(getx.call(this, { x = r }) + " " + T().get() + " ") // a fresh class each pass, maybe at the old address
}
print("\n") // expect: 0 0 1 3 2 6 
P.sum <- function() { return "new " + (x + y) }
local p = P()
print(p.sum() + "\n") // expect: new 3
local target = [1, 2]
class W { ref = null }
local w = W()
w.ref = target.weakref()
print(typeof w.ref + " " + w.ref.len() + "\n") // expect: array 2
target = null
print(typeof w.ref + "\n") // expect: null

// code reports the line its statement starts on: a for loop's condition the loop's, its increment the body's last
function at() { return getstackinfos(2).line }
local lines = []
for (local k = 0;
     lines.append(at()) == null && k < 2;
     k++, lines.append(at())) {
    lines.append(at())
}
print(lines.reduce(@(p, q) p + " " + q) + "\n") // expect: 67 70 70 67 70 70 67

// statements storing an operator's result in a local, also through a metamethod or a failure
local x = 1, y = 2.5, z = null
x = x * 3
x += 4
y = y * 2 + x
z = a + b
print(x + " " + y + " " + z.v + "\n") // expect: 7 12 3
x /= 2
x %= 2
y -= 0.5
z = "s" + z.v
print(x + " " + y + " " + z + "\n") // expect: 1 11.5 s3
try { x = x / 0 } catch (e) { print(e + " " + x + "\n") } // expect: division by zero 1

// one instruction reading globals and members by turns, while the root table grows and shrinks
gx <- "global"
function reads() { return gx }
class G { pad1 = 1; pad2 = 2; gx = "member"; function reads() { return gx } }
G.reads <- reads
local g = G(), seen = []
for (local k = 0; k < 3; k++) {
    seen.append(reads() + "/" + g.reads())
    getroottable()["filler" + k] <- k
    if (k == 1) { delete ::gx; ::gx <- "again" }
}
print(seen.reduce(@(p, q) p + " " + q) + "\n") // expect: global/member global/member again/member

// keys and indexes read straight from tables and arrays: weak references read as their targets,
// a key's remembered node goes stale when its table deletes, grows, clears or is another table
local obj = [5], wt = { k = obj.weakref() }, wa = [obj.weakref()], key = "k"
::gw <- obj.weakref()
function readgw() { return typeof gw }
print(typeof wt[key] + " " + typeof wa[0] + " " + wt[key][0] + " " + typeof gw + " " + readgw() + "\n") // expect: array array 5 array array
obj = null
print(typeof wt[key] + " " + typeof wa[0] + " " + typeof gw + " " + readgw() + "\n") // expect: null null null null
local t1 = {}, t2 = {}
for (local k = 0; k < 40; k++) { t1["n" + k] <- k; t2["n" + (39 - k)] <- -k }
delete t1["n3"]
for (local k = 40; k < 90; k++) t1["n" + k] <- k
print(t1["n4"] + " " + t2["n4"] + " " + ("n3" in t1) + " " + t1.len() + "\n") // expect: 4 -35 false 89
t1["n3"] <- 33
t2.clear()
print(t1["n3"] + " " + ("n4" in t2) + " " + t1["n89"] + "\n") // expect: 33 false 89
try { print(wa[1]) } catch (e) { print(e + "\n") } // expect: the index '1' does not exist
try { print(t2[key]) } catch (e) { print(e + "\n") } // expect: the index 'k' does not exist
local logged = []
local dt = {}.setdelegate({ _newslot = function(k, v) { logged.append(k + "=" + v) } })
dt[key] <- 1
dt.rawset(key, 2)
dt[key] <- 3
print(logged.len() + " " + logged[0] + " " + dt[key] + "\n") // expect: 1 k=1 3
local q = 6, d = 0
try { print((q + 1) / (d * 2)) } catch (e) { print(e + "\n") } // expect: division by zero
print(((q + 1) / (d - 1)) + " " + ((q + 1) % (d - 1)) + " " + ((q * 2) <=> (q + 6)) + "\n") // expect: -7 0 0
