// writeclosuretofile stores compiled code that loadfile and dofile run again.
function compiled(a, b) { return "sum " + (a + b) }
writeclosuretofile("fn.cnut", compiled)
local back = loadfile("fn.cnut")
print(back(2, 3) + "\n") // expect: sum 5
local main = compilestring("local t = { x = 1.5, s = \"str\", l = [1, 2] }; return t.s + t.x + t.l.len()")
writeclosuretofile("main.cnut", main)
print(dofile("main.cnut") + "\n") // expect: str1.52
local junk = file("junk.cnut", "wb")
foreach (c in [0xFA, 0xFA, 1, 2, 3]) junk.writen(c, 'b')
junk.close()
local r = "none"
try { loadfile("junk.cnut") } catch (e) { r = "refused" }
print(r + "\n") // expect: refused
local whole = file("fn.cnut", "rb")
local bytes = whole.readblob(whole.len())
whole.close()
local cut = file("cut.cnut", "wb")
bytes.resize(bytes.len() / 2)
cut.writeblob(bytes)
cut.close()
r = "none"
try { loadfile("cut.cnut") } catch (e) { r = "truncated refused" }
print(r + "\n") // expect: truncated refused
