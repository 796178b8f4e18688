// null, 0 and 0.0 are false; everything else is true.
foreach (v in [null, 0, 0.0, false]) print((v ? "T" : "F"))
print("\n") // expect: FFFF
foreach (v in [1, -1, 0.5, "", "0", [], {}, true]) print((v ? "T" : "F"))
print("\n") // expect: TTTTTTTT
print(true + "," + false + "," + null + "\n") // expect: true,false,(null : 0x(nil))
