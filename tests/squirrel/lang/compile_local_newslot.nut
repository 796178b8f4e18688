// '<-' cannot create a local. // expect compile error: line = (3) column = (1) : error can't 'create' a local slot
local a = 1; a <- 2
