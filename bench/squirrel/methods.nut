// Method calls on class instances.
class Point {
    x = 0; y = 0
    constructor(a, b) { x = a; y = b }
    function add(o) { x += o.x; y += o.y; return this }
    function norm1() { return (x < 0 ? -x : x) + (y < 0 ? -y : y) }
}
local p = Point(0, 0), d = Point(1, -2), sum = 0
for (local i = 0; i < 9000000; i++) {
    p.add(d)
    sum += p.norm1() % 10
}
print(sum + "\n")
