// Calling a value that is not callable is an error.
local x = null
x()
// expect runtime error: attempt to call 'null'
