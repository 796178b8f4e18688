// Float arithmetic in a loop.
local x = 0.5, y = 1.25, acc = 0.0
for (local i = 0; i < 24000000; i++) {
    x = x * 0.999 + 0.001 * y
    y = y * 0.998 + x * 0.002
    acc += x * y - (x - y) / 3.0
}
print(format("%.2f", acc) + "\n")
