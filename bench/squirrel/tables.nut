// Table insert and lookup with string and integer keys.
local t = {}, n = 100000, sum = 0
for (local i = 0; i < n; i++) {
    t["k" + i] <- i
    t[i * 7] <- i
}
for (local r = 0; r < 3; r++) {
    for (local i = 0; i < n; i++) sum += t["k" + i] + t[i * 7]
}
print(sum + "\n")
