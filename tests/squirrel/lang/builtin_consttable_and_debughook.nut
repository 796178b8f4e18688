// setconsttable swaps the table that later compilations read constants from; the debug hook sees lines.
local old = setconsttable({ K = 5 })
print(compilestring("return K")() + "\n") // expect: 5
local mine = setconsttable(old)
print(mine.K + "\n") // expect: 5
enabledebuginfo(true)
local f = compilestring("local a = 1\nlocal b = 2\nreturn a + b", "dbg")
local lines = []
setdebughook(function(type, src, line, fname) { if (type == 'l' && src == "dbg") lines.append(line) })
f()
setdebughook(null)
print((lines.find(1) != null) + " " + (lines.find(2) != null) + " " + (lines.find(3) != null) + "\n") // expect: true true true
