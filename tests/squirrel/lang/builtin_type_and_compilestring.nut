// type(), compilestring() with and without a name, and errors in compiled code.
print(type(1) + " " + type("s") + " " + type({}) + "\n") // expect: integer string table
local f = compilestring("return 1 + 2")
print(f() + "\n") // expect: 3
local g = compilestring("::print(\"ciao\\n\")", "buffer")
g() // expect: ciao
local h = compilestring("local a = vargv[0]; return a * 2")
print(h(21) + "\n") // expect: 42
local r = "none"
try { compilestring("local = ;") } catch (e) { r = "compile error caught" }
print(r + "\n") // expect: compile error caught
