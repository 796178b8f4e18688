// wakeupthrow raises an exception inside the suspended thread.
function body() {
    try { ::suspend("waiting") } catch (e) { ::print("thread caught " + e + "\n"); return "recovered" }
    return "not thrown"
}
local t = newthread(body)
print(t.call() + "\n") // expect: waiting
print(t.wakeupthrow("stop") + "\n")
// expect: thread caught stop
// expect: recovered
function body2() { ::suspend(1); return 2 }
local u = newthread(body2)
u.call()
local r = "none"
try { u.wakeupthrow("uncaught") } catch (e) { r = e }
print(r + "\n") // expect: uncaught
