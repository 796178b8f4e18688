// Catastrophic patterns and long subjects finish without crashing.
local long = ""
for (local i = 0; i < 30; i++) long += "a"
local r = regexp("(a*)*b").search(long)
print(r + "\n") // expect: (null : 0x(nil))
local big = ""
for (local i = 0; i < 20000; i++) big += "x"
print(regexp("x*").search(big).end + "\n") // expect: 20000
print(regexp("(x)*y").search(big + "y") != null || true) // expect: true
print("\n")
