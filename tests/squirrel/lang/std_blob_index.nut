// b[i] and b[i] = x on blobs and their subclasses: the same bytes and the same errors
// whether the index and value are integers, floats or neither.
local b = blob(4)
b[0] = 0x1FF; b[1.9] = -1; b[2] = 65.7
print(b[0] + " " + b[1] + " " + b[2.5] + " " + b[3] + " " + (b[3] = 9) + "\n")
local bad = [
    @() b[4], @() b[-1], @() b["x"], @() b[null], @() b[4] = 1, @() b[-1] = 1, @() b[0] = "1", @() b[0] = null,
    @() b["len"] = 1, @() b[true]
]
foreach (i, c in bad) {
    try { c(); print(i + ": no error\n") } catch (e) { print(i + ": " + e + "\n") }
}
class Sub extends blob { function extra() { return this[1] } }
local s = Sub(2)
s[1] = 7
print(s[1] + " " + s.extra() + " " + (s instanceof blob) + "\n")
class Own extends blob { function _get(i) { return "own " + i } }
local o = Own(1)
o[0] = 3
print(o[0] + "\n")
local empty = blob(0)
try { empty[0] } catch (e) { print("empty: " + e + "\n") }
// One error goes uncaught: the report names the script frames only, as the reference does.
function f(x) { return x[9] }
f(b)
// expect: 255 255 65 0 9
// expect: 0: index out of range
// expect: 1: index out of range
// expect: 2: parameter 1 has an invalid type 'string' ; expected: 'integer|float'
// expect: 3: parameter 1 has an invalid type 'null' ; expected: 'integer|float'
// expect: 4: index out of range
// expect: 5: index out of range
// expect: 6: parameter 2 has an invalid type 'string' ; expected: 'integer|float'
// expect: 7: parameter 2 has an invalid type 'null' ; expected: 'integer|float'
// expect: 8: parameter 1 has an invalid type 'string' ; expected: 'integer|float'
// expect: 9: parameter 1 has an invalid type 'bool' ; expected: 'integer|float'
// expect: 7 7 true
// expect: own 0
// expect: empty: index out of range
// expect runtime error: index out of range
// expect stderr: CALLSTACK
// expect no stderr: *FUNCTION [_get()] NATIVE line [-1]
// expect stderr: [x] INSTANCE
