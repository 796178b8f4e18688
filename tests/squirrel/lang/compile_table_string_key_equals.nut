// A string key in a table takes ':'. // expect compile error: line = (2) column = (17) : error expected ':'
local t = {"a" = 1}
