// slice with bounds outside the string is an error.
local r = "none"
try { "abc".slice(2, 10) } catch (e) { r = "error" }
print(r + "\n") // expect: error
