// assert passes on true values and fails on false ones.
assert(1)
assert(true)
print("passed\n") // expect: passed
try { assert(false) } catch (e) { print(e + "\n") } // expect: assertion failed
assert(null)
// expect runtime error: assertion failed
