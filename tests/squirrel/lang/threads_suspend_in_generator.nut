// A generator resumed by a thread suspends the whole thread; wakeup continues inside the generator.
function gen() {
    local got = ::suspend("s1")
    yield "y:" + got
    got = ::suspend("s2")
    return "ret:" + got
}
local t = ::newthread(function() {
    local g = gen()
    local a = resume g
    local b = resume g
    return a + " " + b + " " + g.getstatus()
})
print(t.call() + "\n") // expect: s1
print(t.getstatus() + "\n") // expect: suspended
print(t.wakeup("w1") + "\n") // expect: s2
print(t.wakeup("w2") + "\n") // expect: y:w1 ret:w2 dead
print(t.getstatus() + "\n") // expect: idle
// foreach over a generator that suspends: each yield is a pass, the generator's return ends the loop
function counter() { for (local i = 0; i < 2; i++) yield i + ::suspend("at " + i); return "unseen" }
local f = ::newthread(function() {
    local s = ""
    foreach (k, v in counter()) s += k + "=" + v + " "
    return s
})
print(f.call() + "\n") // expect: at 0
print(f.wakeup(10) + "\n") // expect: at 1
print(f.wakeup(20) + "\n") // expect: 0=10 1=21 
// an error thrown into the suspended generator unwinds to a try of the thread's function
function failing() { ::suspend("before"); yield "never" }
local e = ::newthread(function() {
    try { resume failing() } catch (err) { return "caught " + err }
})
print(e.call() + "\n") // expect: before
print(e.wakeupthrow("boom") + "\n") // expect: caught boom
// a metamethod is still a native boundary
class M { function _add(o) { return ::suspend("add") } }
local m = ::newthread(function() { try { return M() + 1 } catch (err) { return err } })
print(m.call() + "\n") // expect: cannot suspend through native calls/metamethods
// a constructor runs in its caller's loop too: it may suspend, and the call's value is still the instance
class Slow { v = 0; constructor(a) { v = ::suspend("ctor " + a); return "ignored" } }
local c = ::newthread(function() { local o = Slow(1); return typeof o + " " + o.v })
print(c.call() + "\n") // expect: ctor 1
print(c.wakeup("w") + "\n") // expect: instance w
