// A local cannot be deleted. // expect compile error: line = (3) column = (26) : error cannot delete an (outer) local
local a = 1
function f() { delete a }
