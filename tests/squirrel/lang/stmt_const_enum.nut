// const and enum values are bound at compile time.
const foobar = 100
const floatbar = 1.5
const stringbar = "I'm a constant string"
print(foobar * 2 + "\n")   // expect: 200
print(floatbar + "\n")     // expect: 1.5
print(stringbar + "\n")    // expect: I'm a constant string
enum Stuff { first, second, third }
print(Stuff.first + " " + Stuff.second + " " + Stuff.third + "\n") // expect: 0 1 2
enum Mixed { a = 10, b = "string", c = 1.25 }
print(Mixed.a + " " + Mixed.b + " " + Mixed.c + "\n") // expect: 10 string 1.25
enum Neg { x = -3 }
print(Neg.x + "\n") // expect: -3
function usesConst() { return foobar + 1 }
print(usesConst() + "\n") // expect: 101
