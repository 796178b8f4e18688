// Resuming a dead generator is an error.
function g() { yield 1 }
local gen = g()
resume gen
resume gen
print(gen.getstatus() + "\n") // expect: dead
resume gen
// expect runtime error
