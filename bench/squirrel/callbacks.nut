// Calls from natives back into script: a sort comparator, map, apply, filter and reduce callbacks.
local total = 0, salt = 7
local a = []
for (local i = 0; i < 50000; i++) {
    salt = (salt * 1103515245 + 12345) % 2147483648
    a.push(salt % 100000)
}
for (local r = 0; r < 16; r++) {
    local s = clone a
    s.sort(function(x, y) { return y <=> x })
    local m = s.map(function(v) { return v * 3 + r })
    m.apply(function(v) { return v % 1000 })
    local f = m.filter(function(i, v) { return v & 1 })
    total += s[0] + s[49999] + f.len() + f.reduce(function(acc, v) { return acc + v })
}
print(total + "\n")
