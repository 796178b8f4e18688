// while and do/while loops.
local a = 0
while (a < 5) a += 1
print(a + "\n") // expect: 5
while (1) { if (a < 0) break; a -= 1 }
print(a + "\n") // expect: -1
local n = 0
do { n++ } while (n > 100)
print(n + "\n") // expect: 1
local s = ""
do s += "x"
while (s.len() < 3)
print(s + "\n") // expect: xxx
