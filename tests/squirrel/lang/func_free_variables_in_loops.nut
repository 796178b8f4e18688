// A local declared inside a loop body is a fresh variable per iteration.
local fns = []
for (local i = 0; i < 3; i++) {
    local j = i
    fns.append(function() { return j })
}
foreach (f in fns) print(f())
print("\n") // expect: 012
local gs = []
foreach (v in ["a", "b"]) { local w = v; gs.append(@() w) }
print(gs[0]() + gs[1]() + "\n") // expect: ab
