// The math library.
print(abs(-5) + " " + abs(5) + " " + typeof abs(-2.5) + "\n") // expect: 5 5 integer
print(fabs(-2.5) + "\n")             // expect: 2.5
print(sqrt(16) + " " + typeof sqrt(16) + "\n") // expect: 4 float
print(pow(2, 10) + "\n")             // expect: 1024
print(floor(2.7) + " " + ceil(2.1) + " " + floor(-2.5) + "\n") // expect: 2 3 -3
print(typeof floor(2.7) + "\n")      // expect: float
print(sin(0) + " " + cos(0) + " " + tan(0) + "\n") // expect: 0 1 0
print(exp(0) + " " + log(1) + " " + log10(1000) + "\n") // expect: 1 0 3
print(format("%.4f %.4f %.4f\n", asin(1), acos(0), atan(1))) // expect: 1.5708 1.5708 0.7854
print(format("%.4f\n", atan2(1, 1))) // expect: 0.7854
print(format("%.5f\n", PI))          // expect: 3.14159
print((RAND_MAX > 0) + "\n")         // expect: true
srand(42)
local a = rand(), b = rand()
srand(42)
print((rand() == a && rand() == b) + "\n") // expect: true
local inrange = true
for (local i = 0; i < 100; i++) { local r = rand(); if (r < 0 || r > RAND_MAX) inrange = false }
print(inrange + "\n") // expect: true
