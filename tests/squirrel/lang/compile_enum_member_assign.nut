// Enum members are constants. // expect compile error: line = (3) column = (6) : error can't assign expression
enum E { a, b }
E.a = 3
