// A class name is read as a unary expression: an operator there makes it a value. // expect compile error: line = (2) column = (13) : error invalid class name
class ~Neg {}
