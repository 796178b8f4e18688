// A method that yields is a generator bound to its instance.
class Bag {
    items = null
    constructor() { items = ["x", "y", "z"] }
    function each() { foreach (i in items) yield i }
}
local s = ""
foreach (v in Bag().each()) s += v
print(s + "\n") // expect: xyz
local r = "none"
try { resume 5 } catch (e) { r = "error" }
print(r + "\n") // expect: error
function counter() { local i = 0; while (true) yield i++ }
local c = counter()
resume c; resume c
print(resume c + "\n") // expect: 2
