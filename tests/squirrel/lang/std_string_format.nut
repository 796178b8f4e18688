// format follows printf: flags, width, precision, integer/float/string/char conversions.
print(format("%s %d 0x%02X\n", "this is a test :", 123, 10)) // expect: this is a test : 123 0x0A
print(format("[%5d][%-5d][%05d]\n", 42, 42, 42))    // expect: [   42][42   ][00042]
print(format("%.3f %e %g\n", 3.14159, 1500.0, 0.5)) // expect: 3.142 1.500000e+03 0.5
print(format("%x %o %c%c\n", 255, 8, 72, 105))      // expect: ff 10 Hi
print(format("%d%%\n", 50))                         // expect: 50%
print(format("[%6s][%-4s][%.2s]\n", "ab", "cd", "xyz")) // expect: [    ab][cd  ][xy]
print(format("%d\n", -9223372036854775807 - 1))     // expect: -9223372036854775808
print(format("no directives\n"))                    // expect: no directives
