// Creating and collecting cyclic garbage: tables and arrays that reference each other.
function cycles(n) {
    for (local i = 0; i < n; i++) {
        local t = {n = i}, a = [t]
        t.back <- a
        t.self <- t
    }
}
local freed = 0
for (local r = 0; r < 200; r++) {
    cycles(20000)
    freed += collectgarbage()
}
print(freed + "\n")
