// Integers are 64-bit and wrap on overflow.
local max = 0x7FFFFFFFFFFFFFFF
print(max + 1 + "\n")        // expect: -9223372036854775808
print((-max - 1) - 1 + "\n") // expect: 9223372036854775807
print(max * 2 + "\n")        // expect: -2
print(4294967296 * 4294967296 + "\n") // expect: 0
print(3000000000 * 3 + "\n") // expect: 9000000000
local i = max; i++
print(i + "\n")              // expect: -9223372036854775808
