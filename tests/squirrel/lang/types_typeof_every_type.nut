// typeof names every basic type.
class C {}
function g() { yield 1 }
print(typeof 1 + "\n")            // expect: integer
print(typeof 1.5 + "\n")          // expect: float
print(typeof true + "\n")         // expect: bool
print(typeof "s" + "\n")          // expect: string
print(typeof null + "\n")         // expect: null
print(typeof {} + "\n")           // expect: table
print(typeof [] + "\n")           // expect: array
print(typeof function(){} + "\n") // expect: function
print(typeof print + "\n")        // expect: function
print(typeof C + "\n")            // expect: class
print(typeof C() + "\n")          // expect: instance
print(typeof g() + "\n")          // expect: generator
print(typeof newthread(g) + "\n") // expect: thread
print(typeof [].weakref() + "\n") // expect: weakref
print(typeof(1 + 1.0) + "\n")     // expect: float
