// A thread can suspend inside nested and tail calls.
function state1() { ::suspend("state1"); return state2() }
function state2() { ::suspend("state2"); return state3() }
function state3() { ::suspend("state3"); return state1() }
local statethread = ::newthread(state1)
local s = statethread.call()
for (local i = 0; i < 1000; i++) s = statethread.wakeup()
print(s + "\n") // expect: state2
function nested() { return inner() + "!" }
function inner() { return ::suspend("in inner") }
local t = newthread(nested)
print(t.call() + "\n") // expect: in inner
print(t.getstatus() + "\n") // expect: suspended
print(t.wakeup("woke") + "\n") // expect: woke!
