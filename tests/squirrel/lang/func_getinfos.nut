// getinfos describes script and native functions.
function named(a, b = 1) { }
local i = named.getinfos()
print(i.native + " " + i.name + "\n") // expect: false named
print(typeof i.parameters + " " + typeof i.defparams + "\n") // expect: array array
print(i.defparams.len() + " " + i.defparams[0] + "\n") // expect: 1 1
local n = print.getinfos()
print(n.native + " " + n.name + "\n") // expect: true print
