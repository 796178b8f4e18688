// Bitwise operators and the three shifts on 64-bit integers.
print((0xF0 & 0x3C) + "\n")  // expect: 48
print((0xF0 | 0x0F) + "\n")  // expect: 255
print((0xFF ^ 0x0F) + "\n")  // expect: 240
print((~0) + "\n")           // expect: -1
print((~5) + "\n")           // expect: -6
print((1 << 4) + "\n")       // expect: 16
print((1 << 63) + "\n")      // expect: -9223372036854775808
print((-8 >> 1) + "\n")      // expect: -4
print((-1 >>> 60) + "\n")    // expect: 15
print((-8 >>> 1) + "\n")     // expect: 9223372036854775804
print((256 >> 4) + "\n")     // expect: 16
print((1 + 2 << 1) + "\n")   // expect: 6
