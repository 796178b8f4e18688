// A 'do' body's ';' is not the statement's end: 'while' must follow. // expect compile error: line = (2) column = (21) : error expected 'while'
local x = 0; do x++; while (x < 3)
