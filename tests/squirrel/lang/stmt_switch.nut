// switch: matching case, fall-through, default, non-constant cases.
function sw(x) {
    local r = ""
    switch (x) {
        case 1: r += "one"; break
        case 2: r += "two"
        case 3: r += "three"; break
        case "s": r += "str"; break
        default: r += "dflt"
    }
    return r
}
print(sw(1) + " " + sw(2) + " " + sw(3) + " " + sw("s") + " " + sw(9) + "\n") // expect: one twothree three str dflt
local k = 5
switch (10) { case k * 2: print("computed\n"); break; default: print("no\n") } // expect: computed
switch (7) { case 1: print("x") }
print("none matched\n") // expect: none matched
for (local i = 0; i < 3; i++) {
    switch (i) { case 1: continue; default: print(i) }
}
print("\n") // expect: 02
