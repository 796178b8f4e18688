-- Nested loops with integer arithmetic.
local s = 0
for i = 0, 6999 do
  for j = 0, 6999 do
    s = (s + i * j + (i ~ j)) % 1000003
  end
end
print(s)
