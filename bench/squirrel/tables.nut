// Table insert and lookup with string and integer keys.
local n = 100000, sum = 0
for (local rep = 0; rep < 3; rep++) {
    local t = {}
    for (local i = 0; i < n; i++) {
        t["k" + i] <- i
        t[i * 7] <- i
    }
    for (local r = 0; r < 3; r++) {
        for (local i = 0; i < n; i++) sum += t["k" + i] + t[i * 7]
    }
}
print(sum + "\n")
