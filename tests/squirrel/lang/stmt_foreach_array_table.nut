// foreach over arrays gives index and value; over tables key and value.
local a = [10, 23, 33]
foreach (idx, val in a) print(idx + "=" + val + " ")
print("\n") // expect: 0=10 1=23 2=33 
foreach (val in a) print(val + ";")
print("\n") // expect: 10;23;33;
local t = { a = 1, b = 2, c = 3 }
local keys = 0, sum = 0
foreach (k, v in t) { keys++; sum += v }
print(keys + " " + sum + "\n") // expect: 3 6
foreach (v in []) print("never")
local n = 0
foreach (i, v in a) { if (i == 1) continue; if (i == 2) break; n += v }
print(n + "\n") // expect: 10
