// Float literals with a fraction or an exponent; tostring uses %g.
print(1.52 + "\n")      // expect: 1.52
print(1.e2 + "\n")      // expect: 100
print(1.e-2 + "\n")     // expect: 0.01
print(2.5e3 + "\n")     // expect: 2500
print(0.234 + "\n")     // expect: 0.234
print(3.0 + "\n")       // expect: 3
print(typeof 1.0 + "\n") // expect: float
print(1.0/3 + "\n")     // expect: 0.333333
print(100000000.0 + "\n") // expect: 1e+08
print(1.5e-7 + "\n")    // expect: 1.5e-07
