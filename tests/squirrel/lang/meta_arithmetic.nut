// _add, _sub, _mul, _div, _modulo and _unm on instances.
class Vector3 {
    constructor(...) { if (vargv.len() >= 3) { x = vargv[0]; y = vargv[1]; z = vargv[2] } }
    function _add(o) { return ::Vector3(x + o.x, y + o.y, z + o.z) }
    function _sub(o) { return ::Vector3(x - o.x, y - o.y, z - o.z) }
    function _mul(k) { return ::Vector3(x * k, y * k, z * k) }
    function _div(k) { return ::Vector3(x / k, y / k, z / k) }
    function _modulo(k) { return ::Vector3(x % k, y % k, z % k) }
    function _unm() { return ::Vector3(-x, -y, -z) }
    function str() { return x + "," + y + "," + z }
    x = 0; y = 0; z = 0
}
local v0 = Vector3(1, 2, 3), v1 = Vector3(11, 12, 13)
print((v0 + v1).str() + "\n") // expect: 12,14,16
print((v1 - v0).str() + "\n") // expect: 10,10,10
print((v0 * 2).str() + "\n")  // expect: 2,4,6
print((v1 / 2).str() + "\n")  // expect: 5,6,6
print((v1 % 5).str() + "\n")  // expect: 1,2,3
print((-v0).str() + "\n")     // expect: -1,-2,-3
local w = Vector3(1, 1, 1)
w += v0
print(w.str() + "\n")         // expect: 2,3,4
