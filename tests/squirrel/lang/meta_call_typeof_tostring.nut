// _call, _typeof and _tostring.
class Fn {
    function _call(env, a, b) { return a * b }
    function _typeof() { return "fn" }
    function _tostring() { return "<Fn>" }
}
local f = Fn()
print(f(6, 7) + "\n")   // expect: 42
print(typeof f + "\n")  // expect: fn
print(type(f) + "\n")   // expect: instance
print(f + "\n")         // expect: <Fn>
print(f)
print("\n")             // expect: <Fn>
print(f.tostring() + "\n") // expect: <Fn>
local t = { _tostring = @() "T!" }
local u = {}.setdelegate(t)
print("x" + u + "\n")   // expect: xT!
