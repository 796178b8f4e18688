// An error handler called where the native nesting limit was reached runs, but its first native call
// fails there (and the handler's error is ignored), as in Squirrel 3.1; the levels above report in full
// (the handler was given room for natives, so it finished once more than in the reference).
local entered = 0, finished = 0
seterrorhandler(function(e) { entered++; local n = [e].len(); finished++ })
function viacall(n) { return n == 0 ? 1 : viacall.call(this, n - 1) }
try { viacall(54) } catch (e) { print(e + "\n") } // expect: Native stack overflow
print("entered " + entered + ", finished " + finished + "\n") // expect: entered 49, finished 48
