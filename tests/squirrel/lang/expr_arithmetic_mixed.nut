// Mixing integers and floats gives floats; + with a string concatenates.
print(1 + 2 + "\n")       // expect: 3
print(1 + 2.5 + "\n")     // expect: 3.5
print(2 * 1.5 + "\n")     // expect: 3
print(typeof (2 * 1.5) + "\n") // expect: float
print("a" + 1 + "\n")     // expect: a1
print(1 + 2 + "a" + "\n") // expect: 3a
print("a" + (1 + 2) + "\n") // expect: a3
print("v" + 0.5 + "\n")   // expect: v0.5
print("n" + null + "\n")  // expect: n(null : 0x(nil))
print("b" + true + "\n")  // expect: btrue
print(-(3) + "\n")        // expect: -3
print(- 2.5 + "\n")       // expect: -2.5
print(10 - 2 * 3 + "\n")  // expect: 4
print((10 - 2) * 3 + "\n") // expect: 24
