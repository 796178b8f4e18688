// '++' or '--' after the name of a class statement is refused as an expression (a prefix one makes an
// invalid class name); inside a key of the name it is an ordinary increment.
local b = 0
class ::a[b++] {}
class a.b++ {}
// expect compile error: line = (5) column = (14) : error can't '++' or '--' an expression
