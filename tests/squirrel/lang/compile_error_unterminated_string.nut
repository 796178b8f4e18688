// A string literal must end on its line.
local s = "no end
// expect compile error
