// A class hierarchy with overridden methods, base calls, statics and instance counting.
class Shape {
    static registry = []
    name = null
    constructor(n) { name = n; registry.append(this) }
    function area() { return 0 }
    function describe() { return name + ":" + format("%.2f", area()) }
}
class Rect extends Shape {
    w = 0; h = 0
    constructor(w_, h_) { base.constructor("rect"); w = w_; h = h_ }
    function area() { return w * h }
}
class Square extends Rect {
    constructor(s) { base.constructor(s, s); name = "square" }
}
class Circle extends Shape {
    r = 0
    constructor(r_) { base.constructor("circle"); r = r_ }
    function area() { return 3.14159 * r * r }
}
local shapes = [Rect(2, 3), Square(4), Circle(1), Shape("blank")]
foreach (s in shapes) print(s.describe() + "\n")
// expect: rect:6.00
// expect: square:16.00
// expect: circle:3.14
// expect: blank:0.00
print(Shape.registry.len() + "\n") // expect: 4
print((shapes[1] instanceof Rect) + " " + (shapes[1] instanceof Shape) + " " + (shapes[2] instanceof Rect) + "\n") // expect: true true false
local total = shapes.map(@(s) s.area()).reduce(@(a, b) a + b)
print(format("%.3f", total) + "\n") // expect: 25.142
