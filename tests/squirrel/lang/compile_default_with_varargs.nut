// Default parameters and ... do not mix. // expect compile error: line = (2) column = (22) : error function with default parameters cannot have variable number of parameters
function f(a = 1, ...) { }
