-- Table insert and lookup with string and integer keys.
local n, sum = 100000, 0
for rep = 0, 2 do
  local t = {}
  for i = 0, n - 1 do
    t["k" .. i] = i
    t[i * 7] = i
  end
  for r = 0, 2 do
    for i = 0, n - 1 do sum = sum + t["k" .. i] + t[i * 7] end
  end
end
print(sum)
