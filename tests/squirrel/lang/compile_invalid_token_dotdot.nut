// '..' is no token. // expect compile error: line = (3) column = (4) : error invalid token '..'
local t = {}
t..x
