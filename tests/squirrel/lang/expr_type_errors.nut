// Operators on unsuitable types raise errors that scripts can catch.
local cases = [
    @() null + 1,
    @() {} + 1,
    @() "abc" * 2,
    @() 1 < "a",
    @() [] - [],
    @() -{},
    @() ~1.5,
    @() 1 << "x",
    @() null.x,
    @() (5)[0]
]
foreach (i, c in cases) {
    local r = "no error"
    try { c() } catch (e) { r = "error" }
    print(i + ":" + r + " ")
}
print("\n") // expect: 0:error 1:error 2:error 3:error 4:error 5:error 6:error 7:error 8:error 9:error 
