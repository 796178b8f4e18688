// Output before a runtime error is kept; the error ends the script with status 1.
function inner(x) { local y = x * 2; return y.nosuch }
function outer() { return inner(21) }
print("first\n") // expect: first
outer()
print("never\n")
// expect runtime error: the index 'nosuch' does not exist
