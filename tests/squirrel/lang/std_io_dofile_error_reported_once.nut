// A closure that dofile calls with too few arguments fails there; the error is reported once, by the
// script frames it passes through, not also by dofile's own call.
seterrorhandler(function(e) { print("handler: " + e + "\n") })
writeclosuretofile("t.cnut", function(a) { return a })
(function() { dofile("t.cnut") })() // expect: handler: wrong number of parameters
print("not reached\n")
// expect exit: 1
