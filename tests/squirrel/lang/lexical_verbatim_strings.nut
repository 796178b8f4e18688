// Verbatim strings keep backslashes, span lines and double a quote to embed it.
local x = @"I'm a verbatim string\n"
print(x + "\n")   // expect: I'm a verbatim string\n
print(x.len() + "\n") // expect: 23
print(@"say ""hi""" + "\n") // expect: say "hi"
local m = @"line1
line2"
print(m + "\n")
// expect: line1
// expect: line2
print(m.len() + "\n") // expect: 11
