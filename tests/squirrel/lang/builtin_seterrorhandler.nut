// A script error handler sees uncaught errors instead of the default report.
seterrorhandler(function(e) { ::print("handled: " + e + "\n") })
try { throw "caught one" } catch (e) { print("catch: " + e + "\n") } // expect: catch: caught one
throw "boom" // expect: handled: boom
// expect exit: 1
