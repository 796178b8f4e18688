-- Float arithmetic in a loop.
local x, y, acc = 0.5, 1.25, 0.0
for i = 0, 23999999 do
  x = x * 0.999 + 0.001 * y
  y = y * 0.998 + x * 0.002
  acc = acc + x * y - (x - y) / 3.0
end
print(string.format("%.2f", acc))
