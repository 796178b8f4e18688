// Calls a thread refuses. Arguments its function does not take reach the thread's error handler before
// the caller sees the error (with no frames to show); an error of that handler replaces the call's.
// A thread that is not idle cannot be called: the error is null. wakeupthrow wakes only a suspended
// thread, whatever its last argument.
local t = newthread(function(a) { return a })
try { t.call(1, 2) } catch (e) { print(e + "\n") } // expect: wrong number of parameters
local s = newthread(function() { suspend(1); return 2 })
try { s.wakeupthrow("x", false) } catch (e) { print(e + "\n") } // expect: cannot wakeup a idle thread
s.call()
try { s.call() } catch (e) { print(type(e) + "\n") } // expect: null
print(s.getstatus() + " " + s.wakeup() + "\n") // expect: suspended 2
seterrorhandler(@(e) e.tofloat())
try { newthread(function() { return 1 }).call(5) } catch (e) { print(e + "\n") } // expect: cannot convert the string
// expect stderr: AN ERROR HAS OCCURED [wrong number of parameters]
// expect stderr: CALLSTACK
// expect stderr: LOCALS
