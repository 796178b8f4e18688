// An enum is no value, only its members are. // expect compile error: line = (4) column = (1) : error expected '.'
enum E { a, b }
local x = E
