// 'in' binds like a comparison, looks at the container itself only, and a bool is no index.
local t = { a = 1 }, arr = [0, 1]
print(("a" in t == true) + "\n")
print((false && 0 in arr) + "\n")
print((1 == 2 in arr) + "\n")
try { print([10, 20][true] + "\n") } catch (e) { print(e + "\n") }
local d = { x = 1 }, td = {}.setdelegate(d)
print(("x" in td) + " " + td.rawin("x") + " " + td.x + "\n")
class G { function _get(k) { return 5 } }
local g = G()
print(("zz" in g) + " " + g.zz + "\n")
print(("len" in arr) + " " + (1 in "ab") + "\n")
try { print({}[1.0 / 3] + "\n") } catch (e) { print(e + "\n") }
try { print({}[[]] + "\n") } catch (e) { print(e + "\n") }
// expect: true
// expect: false
// expect: false
// expect: the index 'bool' does not exist
// expect: false false 1
// expect: false 5
// expect: false true
// expect: the index '0.33333334326744' does not exist
// expect: the index 'array' does not exist
