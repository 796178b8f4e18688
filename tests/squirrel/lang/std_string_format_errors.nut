// format rejects missing arguments and mismatched types with an error.
local cases = [
    @() format("%d"),
    @() format("%d", "text"),
    @() format("%s", 12),
    @() format("%f", "x"),
    @() format("%q", 1),
    @() format("%1234d", 1)
]
foreach (i, c in cases) {
    local r = "no error"
    try { c() } catch (e) { r = "error" }
    print(i + ":" + r + " ")
}
print("\n") // expect: 0:error 1:error 2:error 3:error 4:error 5:error 
