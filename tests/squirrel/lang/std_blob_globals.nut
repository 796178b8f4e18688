// castf2i, casti2f, swap2, swap4 and swapfloat.
print(format("%08x", castf2i(1.0)) + "\n") // expect: 3f800000
print(casti2f(0x40490fdb) + "\n")          // expect: 3.14159
print(format("%04x", swap2(0x1234) & 0xFFFF) + "\n") // expect: 3412
print(format("%08x", swap4(0x11223344) & 0xFFFFFFFF) + "\n") // expect: 44332211
print(swapfloat(swapfloat(2.5)) + "\n")    // expect: 2.5
print(format("%08x", castf2i(swapfloat(1.0))) + "\n") // expect: 0000803f
