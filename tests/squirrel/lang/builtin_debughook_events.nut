// The debug hook hears lines ('l'), calls ('c') and returns ('r') of script functions, not its own.
function add(a, b) {
    return a + b
}
local events = []
setdebughook(function(type, src, line, fname) {
    events.append(type.tochar() + line + (fname ? fname : "-"))
})
local r = add(1, 2)
setdebughook(null)
print(r + " " + events.reduce(@(p, q) p + " " + q) + "\n") // expect: 3 l9main c3add l3add r3add l10main
