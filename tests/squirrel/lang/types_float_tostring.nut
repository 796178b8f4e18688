// Float to string conversion in %g style of single precision values.
local vals = [0.5, 0.1, 123456.0, 1234567.0, 1e-5 * 1, -2.75, 1.0 / 8, 100.0 / 3]
foreach (v in vals) print(v + " ")
print("\n") // expect: 0.5 0.1 123456 1.23457e+06 1e-05 -2.75 0.125 33.3333 
print((1.0 / 0).tostring().len() > 0) // expect: true
print("\n")
print(0.0 + " " + (-0.0 * 1) + "\n") // expect: 0 -0
