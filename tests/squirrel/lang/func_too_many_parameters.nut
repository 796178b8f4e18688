// Calling a fixed-arity function with too many arguments is an error.
function one(a) { return a }
try { one(1, 2) } catch (e) { print(e + "\n") } // expect: wrong number of parameters
