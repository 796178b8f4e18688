// Relational operators return bools and compare numbers across types.
print((1 < 2) + " " + (2 < 1) + "\n")  // expect: true false
print((1 == 1.0) + "\n")               // expect: true
print((1 < 1.5) + "\n")                // expect: true
print((2.5 >= 2) + "\n")               // expect: true
print(("abc" < "abd") + "\n")          // expect: true
print(("b" > "abc") + "\n")            // expect: true
print(("a" == "a") + "\n")             // expect: true
print((null == null) + "\n")           // expect: true
print((null == 0) + "\n")              // expect: false
print((1 != 2) + "\n")                 // expect: true
local t = {}, u = {}
print((t == t) + " " + (t == u) + "\n") // expect: true false
print(("1" == 1) + "\n")               // expect: false
