// Ordering: null before everything, one type always comparable, _cmp results as returned.
print((null < 1) + " " + (1 <=> null) + " " + (null <=> null) + "\n")
print((true < false) + " " + (1 <=> 2.5) + " " + (3 <=> 1) + "\n")
local n = 0.0 / 0.0
print((n == n) + " " + (n <=> n) + " " + (0.0 == -0.0) + "\n")
try { print((true <=> 1) + "\n") } catch (e) { print(e + "\n") }
try { print((1.5 < "x") + "\n") } catch (e) { print(e + "\n") }
try { print(({} < []) + "\n") } catch (e) { print(e + "\n") }
try { print((1.0 / 3 < "x") + "\n") } catch (e) { print(e + "\n") }
class K { v = 0; constructor(x) { v = x } function _cmp(o) { return (v - o.v) * 7 } }
print((K(1) <=> K(3)) + " " + (K(1) < K(3)) + " " + (K(5) > K(3)) + "\n")
local a = [3, null, 1, 2]
a.sort()
foreach (x in a) print(x + " ")
print("\n")
// expect: true 1 0
// expect: false -1 1
// expect: true 0 false
// expect: comparison between 'bool' and '1'
// expect: comparison between '1.5' and 'x'
// expect: comparison between 'table' and 'array'
// expect: comparison between '0.33333334326744' and 'x'
// expect: -14 true true
// expect: (null : 0x(nil)) 1 2 3 
