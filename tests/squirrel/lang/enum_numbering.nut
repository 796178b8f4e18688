// Enum members after an explicit value go on counting from where the implicit ones were.
enum E { a, b = 5, c, d = "s", e }
print(E.a + " " + E.b + " " + E.c + " " + E.d + " " + E.e + "\n")
const K = -2
print(K + "\n")
// expect: 0 5 1 s 2
// expect: -2
