// Peak memory: an array grown by 300,000 push calls.
local a = []
for (local i = 0; i < 300000; i++) a.push(i)
print(a.len() + "\n")
