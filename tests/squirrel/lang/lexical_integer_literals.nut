// Decimal, hexadecimal, octal and character literals all give integers.
print(34 + "\n")            // expect: 34
print(0xFF00A120 + "\n")    // expect: 4278231328
print(0xff + "\n")          // expect: 255
print(0753 + "\n")          // expect: 491
print('a' + "\n")           // expect: 97
print('\n' + "\n")          // expect: 10
print('\x41' + "\n")        // expect: 65
print('\\' + "\n")          // expect: 92
print(typeof 0x10 + "\n")   // expect: integer
print(typeof 'z' + "\n")    // expect: integer
print(0x7FFFFFFFFFFFFFFF + "\n") // expect: 9223372036854775807
print(-0x8000000000000000 + "\n") // expect: -9223372036854775808
