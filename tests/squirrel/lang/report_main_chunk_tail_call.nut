// A script's main chunk makes no tail calls: 'return f()' keeps main() and its locals in the report
// (the frame used to be replaced, so the report showed only f()).
local chunk = compilestring("function f() { local z = 1; throw \"x\" }\nlocal q = 5\nreturn f()", "tail.nut")
chunk()
// expect runtime error: x
// expect stderr: *FUNCTION [f()] tail.nut line [1]
// expect stderr: *FUNCTION [main()] tail.nut line [3]
// expect stderr: [z] 1
// expect stderr: [q] 5
// expect stderr: [chunk] CLOSURE
