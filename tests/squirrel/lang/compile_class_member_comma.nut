// Class members are separated by ';', not ','. // expect compile error: line = (2) column = (17) : error expected 'IDENTIFIER'
class A { x = 1, y = 2 }
