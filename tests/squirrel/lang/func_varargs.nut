// Extra arguments arrive in vargv.
function test(a, b, ...) {
    local s = a + b + ":" + vargv.len()
    foreach (i, val in vargv) s += " " + i + "=" + val
    return s
}
print(test("x", "y", 0, 1, 2) + "\n") // expect: xy:3 0=0 1=1 2=2
print(test("x", "y") + "\n")          // expect: xy:0
function onlyvar(...) { return typeof vargv }
print(onlyvar() + "\n")               // expect: array
