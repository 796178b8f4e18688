// The conditional operator and the comma operator.
local a = 5
print((a > 3 ? "big" : "small") + "\n") // expect: big
print((a > 9 ? "big" : a > 4 ? "mid" : "small") + "\n") // expect: mid
local j = 0, k = 0
for (local i = 0; i < 3; i++, j++) k = i + j
print(k + " " + j + "\n") // expect: 4 3
local x, y
x = (y = 1, y + 2)
print(x + "\n") // expect: 3
