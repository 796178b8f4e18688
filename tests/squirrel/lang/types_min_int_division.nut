// The most negative integer divided by -1 raises a script error, never a crash.
local m = -0x7FFFFFFFFFFFFFFF - 1
local r = "none"
try { r = m / -1 } catch (e) { r = "error" }
print(r + "\n") // expect: error
try { r = m % -1 } catch (e) { r = "error2" }
print((r == "error2" || r == 0) + "\n") // expect: true
