// Calling with too few arguments is an error.
function two(a, b) { return a + b }
two(1)
// expect runtime error: wrong number of parameters
