// Array push, sort and iteration.
local total = 0, salt = 1
for (local r = 0; r < 12; r++) {
    local a = []
    for (local i = 0; i < 200000; i++) {
        salt = (salt * 1103515245 + 12345) % 2147483648
        a.push(salt % 100000)
    }
    a.sort()
    foreach (i, v in a) total += v * (i % 7)
}
print(total + "\n")
