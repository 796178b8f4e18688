// A NUL byte ends a source, as it ends Squirrel 3.1's reading of it; regexp subjects end there too,
// but a start index may lie past it within the string.
print(compilestring("return 1\x00 this is never read")() + "\n") // expect: 1
try { compilestring("return \"ab\x00c\"") } catch (e) { print(e + "\n") } // expect: unfinished string
print(type(compilestring("\x00")) + "\n") // expect: function
print(regexp("b").search("a\x00b") + "\n") // expect: (null : 0x(nil))
print(regexp("a?b").capture("a\x00b", 2)[0].begin + "\n") // expect: 2
print(regexp("b").search("ab\x00b", 4) + "\n") // expect: (null : 0x(nil))
print("Hello World".tointeger(0x7fffffffffffffff) + " " + "12".tointeger(0x10000000a) + "\n") // expect: 0 12
print(split("xbx", "a\x00b").len() + " " + split("x\x00y", "y").len() + "\n") // expect: 2 1
