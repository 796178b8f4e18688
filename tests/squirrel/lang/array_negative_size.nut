// A negative array size is a script error, never a crash.
local r = "none"
try { array(-1) } catch (e) { r = "error" }
print(r + "\n") // expect: error
local a = [1]
try { a.resize(-5) } catch (e) { r = "resize error" }
print(r + "\n") // expect: resize error
