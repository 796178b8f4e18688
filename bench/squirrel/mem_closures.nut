// Peak memory: 300,000 live closures, each capturing a variable.
local keep = []
for (local i = 0; i < 300000; i++) keep.push(function() { return i })
print(keep[299999]() + "\n")
