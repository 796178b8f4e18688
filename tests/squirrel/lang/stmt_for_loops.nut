// for loops with and without each clause; break and continue.
local s = 0
for (local i = 0; i < 10; i += 1) s += i
print(s + "\n") // expect: 45
glob <- null
for (glob = 0; glob < 3; glob += 1) {}
print(glob + "\n") // expect: 3
local n = 0
for (;;) { if (++n == 4) break }
print(n + "\n") // expect: 4
local odd = ""
for (local i = 0; i < 7; i++) {
    if (i % 2 == 0) continue
    odd += i
}
print(odd + "\n") // expect: 135
for (local i = 0, j = 10; i < j; i++, j--) n = j - i
print(n + "\n") // expect: 2
