// Columns go on counting through a block comment that spans lines. // expect compile error: line = (4) column = (21) : error expression expected
local s = 1
/* one
 two */ s = = 2
