// Error reports: every nested call() or acall() an error leaves uncaught reports it on its way out,
// library callbacks (map) and pcall do not; the locals include foreach's iterator, floats with 14 digits.
function f(a) { local z = a; throw "bad" + a }
try { f.call(this, 1) } catch (e) { print("caught " + e + "\n") }
try { f.pcall(this, 2) } catch (e) { print("caught " + e + "\n") }
try { [1].map(f) } catch (e) { print("caught " + e + "\n") }
local big = 1e20
foreach (i, x in [7]) { local inner = x; f.acall([this, 3]) }
// expect: caught bad1
// expect: caught bad2
// expect: caught bad1
// expect stderr: AN ERROR HAS OCCURED [bad1]
// expect stderr: *FUNCTION [call()] NATIVE line [-1]
// expect stderr: [z] 1
// expect stderr: AN ERROR HAS OCCURED [bad3]
// expect stderr: *FUNCTION [acall()] NATIVE line [-1]
// expect stderr: [z] 3
// expect stderr: [inner] 7
// expect stderr: [x] 7
// expect stderr: [i] 0
// expect stderr: [big] 1.0000000200409e+20
// expect stderr: AN ERROR HAS OCCURED [bad3]
// expect stderr: [inner] 7
// expect runtime error: bad3
