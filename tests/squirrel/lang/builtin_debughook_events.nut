// The debug hook hears calls ('c') and returns ('r') of script functions, not its own; lines ('l') only
// of code compiled with debug info on.
function add(a, b) {
    return a + b
}
local events = []
setdebughook(function(type, src, line, fname) {
    events.append(type.tochar() + line + (fname ? fname : "-"))
})
local r = add(1, 2)
enabledebuginfo(true)
local twice = compilestring("local x = vargv[0]\nreturn x * 2", "twice")
r += twice(4)
setdebughook(null)
print(r + " " + events.reduce(@(p, q) p + " " + q) + "\n")
// expect: 11 c3add r4add c1main l1main l2main r2main
