// Bitwise operators accept only integers.
local f = 1.5
print((f & 1) + "\n")
// expect runtime error
