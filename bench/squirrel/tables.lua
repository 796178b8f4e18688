-- Table insert and lookup with string and integer keys.
local t, n, sum = {}, 100000, 0
for i = 0, n - 1 do
  t["k" .. i] = i
  t[i * 7] = i
end
for r = 0, 2 do
  for i = 0, n - 1 do sum = sum + t["k" .. i] + t[i * 7] end
end
print(sum)
