// A character no token starts is a token of its own, which no rule takes. // expect compile error: line = (2) column = (14) : error end of statement expected (; or lf)
local a = 1 ` 2
