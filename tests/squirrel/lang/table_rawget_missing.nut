// rawget of a missing key raises the index error.
local t = {}
t.rawget("nope")
// expect runtime error
