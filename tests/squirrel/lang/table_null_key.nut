// null cannot be a table key.
local t = {}
local r = "ok"
try { t[null] <- 1 } catch (e) { r = "error" }
print(r + "\n") // expect: error
