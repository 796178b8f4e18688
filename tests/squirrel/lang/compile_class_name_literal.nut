// A class statement needs a name, not a value. // expect compile error: line = (2) column = (10) : error invalid class name
class 5 {}
