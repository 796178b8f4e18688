// Strings are values: equal content compares equal; concatenation builds new strings.
local a = "ab", b = "a"
b += "b"
print((a == b) + "\n")  // expect: true
local t = {}
t[a] <- 1
print(t[b] + "\n")      // expect: 1
local s = ""
for (local i = 0; i < 5; i++) s += i
print(s + " " + s.len() + "\n") // expect: 01234 5
