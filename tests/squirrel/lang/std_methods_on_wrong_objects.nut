// Library methods called on the wrong kind of object raise errors instead of misbehaving; close on
// anything but a file does nothing, as in Squirrel 3.1. (The reference interpreter crashes on some of
// these calls; there ours keeps the error.)
class Other { function dummy() {} }
local bare = blob.instance()
local cases = [
    @() blob.len.call({}),
    @() blob.swap2.call(stdout),
    @() blob.resize.call(Other(), 3),
    @() bare.len(),
    @() bare[0],
    @() file.close.call(blob(1)),
    @() regexp.search.call(Other(), "x"),
    @() stdout.readn.call(5, 'i'),
    @() file(5, "r"),
    @() regexp(5)
]
foreach (i, c in cases) {
    local r = "no error"
    try { c() } catch (e) { r = "error" }
    print(i + ":" + r + " ")
}
print("\n") // expect: 0:error 1:error 2:error 3:error 4:error 5:no error 6:error 7:error 8:error 9:error 
class MyBlob extends blob {
    constructor() { base.constructor(3) }
    function first() { return this[0] }
}
local m = MyBlob()
m[0] = 7
print(m.len() + " " + m.first() + " " + typeof m + "\n") // expect: 3 7 blob
