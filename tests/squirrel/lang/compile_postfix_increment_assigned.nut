// 'x++ = c' is taken as 'a + b = c' is: with a local x the value is c and x is only incremented; with any
// other target it is refused (the reference breaks on it), after any syntax error in the rest.
local a = 1
local r = (a++ = 5)
print(a + " " + r + "\n") // expect: 2 5
foreach (src in ["local t = {x = 1}; t.x++ = }", "local t = {x = 1}; t.x++ = 1", "local q = 1; q++ <- 2"])
    try { compilestring(src) } catch (e) { print(e + "\n") }
// expect: expression expected
// expect: can't assign expression
// expect: can't 'create' a local slot
