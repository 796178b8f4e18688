// Peak memory: 300,000 live instances of a class with two fields.
class P { x = 0; y = 0; constructor(a) { x = a } }
local keep = []
for (local i = 0; i < 300000; i++) keep.push(P(i))
print(keep[299999].x + "\n")
