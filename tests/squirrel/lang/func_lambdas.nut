// Lambda expressions are single-expression functions.
local myexp = @(a, b) a + b
print(myexp(2, 3) + "\n") // expect: 5
local arr = [2, 3, 5, 8, 3, 5, 1, 2, 6]
arr.sort(@(a, b) a <=> b)
foreach (v in arr) print(v)
print("\n") // expect: 122335568
arr.sort(@(a, b) -(a <=> b))
foreach (v in arr) print(v)
print("\n") // expect: 865533221
local k = 10
print((@(x) x * k)(4) + "\n") // expect: 40
print((@() "noargs")() + "\n") // expect: noargs
