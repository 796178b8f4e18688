// A member of base can be read and called, never assigned, incremented or deleted. // expect compile error: line = (4) column = (28) : error can't assign expression
class P { x = 1 }
class D extends P {
    function f() { base.x = 2 }
}
