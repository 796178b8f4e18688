// A thread started with the wrong number of arguments reports the error from its empty call stack,
// then the caller gets the error.
local t = ::newthread(function(a) { return a })
try { t.call(1, 2) } catch (e) { print("caught " + e + "\n") } // expect: caught wrong number of parameters
print(t.getstatus() + "\n") // expect: idle
print(t.call(5) + "\n") // expect: 5
// expect stderr: AN ERROR HAS OCCURED [wrong number of parameters]
// expect stderr: CALLSTACK
// expect stderr: LOCALS
