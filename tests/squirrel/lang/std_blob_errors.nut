// Blob misuse raises errors: bad index, reads past the end, bad origins, bad formats, negative sizes
// (where the reference interpreter crashes). A seek out of range answers -1 and raises nothing.
local b = blob(2)
local cases = [
    @() b[5],
    @() b[-1] = 1,
    @() b.seek(10),
    @() b.seek(0, 'z'),
    @() b.readn('q'),
    @() blob(-1),
    @() b.resize(-3),
    function() { b.seek(0, 'e'); return b.readn('i') },
    function() { b.seek(0, 'e'); return b.readblob(4) }
]
foreach (i, c in cases) {
    local r = "no error"
    try { c() } catch (e) { r = "error" }
    print(i + ":" + r + " ")
}
print("\n") // expect: 0:error 1:error 2:no error 3:error 4:error 5:error 6:error 7:error 8:error 
