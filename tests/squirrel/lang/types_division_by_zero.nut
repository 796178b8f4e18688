// Integer division by zero is a runtime error.
local z = 0
print("before\n") // expect: before
print(1 / z)
// expect runtime error: division by zero
