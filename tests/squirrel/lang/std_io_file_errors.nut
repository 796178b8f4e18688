// Opening missing files, modes the C library refuses and reading past the end raise errors ("wz" is
// accepted: the C library ignores what it does not know after the first letter).
local cases = [
    @() file("does/not/exist.txt", "r"),
    @() file("x.txt", "rw"),
    @() file("x.txt", ""),
    @() file("x.txt", "wz"),
    function() { local f = file("empty.bin", "wb+"); return f.readn('i') },
    function() { local f = file("empty2.bin", "wb+"); return f.readblob(1) },
    function() { local f = file("closed.bin", "wb+"); f.close(); return f.len() }
]
foreach (i, c in cases) {
    local r = "no error"
    try { c() } catch (e) { r = "error" }
    print(i + ":" + r + " ")
}
print("\n") // expect: 0:error 1:error 2:error 3:no error 4:error 5:error 6:error 
local outer = 1
local r = "no error"
try { writeclosuretofile("free.cnut", function() { return outer }) } catch (e) { r = "error" }
print("free variables: " + r + "\n") // expect: free variables: error
