// The table default delegate.
local t = { a = 1, b = 2 }
print(t.len() + "\n")                     // expect: 2
print(t.rawget("a") + "\n")               // expect: 1
t.rawset("c", 3)
print(t.c + "\n")                         // expect: 3
print(t.rawin("c") + " " + t.rawin("z") + "\n") // expect: true false
print(t.rawdelete("c") + "\n")            // expect: 3
print(t.rawdelete("nothere") + "\n")      // expect: (null : 0x(nil))
print(t.len() + "\n")                     // expect: 2
local d = { extra = "from delegate" }
print((t.setdelegate(d) == t) + "\n")     // expect: true
print(t.extra + "\n")                     // expect: from delegate
print(("extra" in t) + " " + t.rawin("extra") + "\n") // expect: false false
print((t.getdelegate() == d) + "\n")      // expect: true
t.setdelegate(null)
print(t.getdelegate() + "\n")             // expect: (null : 0x(nil))
t.clear()
print(t.len() + "\n")                     // expect: 0
print(typeof t.tostring() + "\n")         // expect: string
print(typeof t.weakref() + "\n")          // expect: weakref
// A weak reference taken out of a table or array reads as its target; pop and top give it as stored.
local wt = {v = 1}, wd = {k = wt.weakref(), j = wt.weakref()}, wl = [wt.weakref(), wt.weakref(), wt.weakref()]
print(typeof (delete wd.k) + " " + typeof wd.rawdelete("j") + " " + typeof wl.remove(0) + " " + typeof wl.pop() + " " + typeof wl.top() + "\n") // expect: table table table weakref weakref
