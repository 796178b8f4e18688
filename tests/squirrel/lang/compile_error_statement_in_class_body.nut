// Class members must be declared in the body, statements are not allowed there.
class Foo { print("x") }
// expect compile error
