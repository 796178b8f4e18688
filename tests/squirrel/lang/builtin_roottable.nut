// getroottable/setroottable and :: access.
x <- "root x"
print(getroottable().x + "\n") // expect: root x
getroottable().y <- 5
print(y + "\n") // expect: 5
function f() { local x = "local"; return ::x + "/" + x }
print(f() + "\n") // expect: root x/local
local old = getroottable()
local newroot = { print = old.print, marker = "new" }
local prev = setroottable(newroot)
print((prev == old) + "\n") // expect: true
print(compilestring("return marker")() + "\n") // expect: new
setroottable(old)
