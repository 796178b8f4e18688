// Thread texts, wakeupthrow without rethrow, suspend values; getstackinfos levels count the native
// call itself and list a thread's locals; a delegate cycle is refused in Squirrel 3.1's spelling.
local th = newthread(function() { suspend(1); return 2 })
th.call()
local r = th.wakeupthrow("boom", false)
print(typeof r + " " + th.getstatus() + "\n")
local idle = newthread(function() { return 1 })
try { idle.wakeup() } catch (e) { print(e + "\n") }
try { idle.wakeupthrow(1) } catch (e) { print(e + "\n") }
local two = newthread(function(a) { return suspend(a, a + 1) })
print(two.call(1) + "\n")
function f() { local q = 1; for (local i = 0; i < 3; i++) { local s = getstackinfos(i); print(i + " " + s.func + " " + s.line + "\n") } }
f()
local t2 = newthread(function(a) { local zz = 3; suspend(1) })
t2.call(5)
local s = t2.getstackinfos(0)
print(s.func + " " + s.locals.zz + " " + s.locals.a + "\n")
local t = {}
try { t.setdelegate(t) } catch (e) { print(e + "\n") }
// expect: null idle
// expect: cannot wakeup a idle thread
// expect: cannot wakeup a idle thread
// expect: 2
// expect: 0 getstackinfos -1
// expect: 1 f 12
// expect: 2 main 13
// expect: unknown 3 5
// expect: delagate cycle
// expect stderr: AN ERROR HAS OCCURED [boom]
