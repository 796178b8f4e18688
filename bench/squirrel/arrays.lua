-- Array push, sort and iteration.
local total, salt = 0, 1
for r = 0, 11 do
  local a = {}
  for i = 0, 199999 do
    salt = (salt * 1103515245 + 12345) % 2147483648
    a[#a + 1] = salt % 100000
  end
  table.sort(a)
  for i, v in ipairs(a) do total = total + v * ((i - 1) % 7) end
end
print(total)
