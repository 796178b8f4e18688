// Nested loops with integer arithmetic.
local s = 0
for (local i = 0; i < 7000; i++) {
    for (local j = 0; j < 7000; j++) {
        s = (s + i * j + (i ^ j)) % 1000003
    }
}
print(s + "\n")
