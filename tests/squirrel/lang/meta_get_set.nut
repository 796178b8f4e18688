// _get and _set handle missing members; throwing null means "not found".
class Props {
    store = null
    constructor() { store = {} }
    function _get(idx) { if (idx in store) return store[idx]; throw null }
    function _set(idx, val) { store[idx] <- val }
}
local p = Props()
p.color = "red"
print(p.color + "\n") // expect: red
print(p.store.color + "\n") // expect: red
local r = "none"
try { local q = p.missing } catch (e) { r = e }
print(r + "\n") // expect: the index 'missing' does not exist
local d = { _get = function(k) { return "got " + k } }
local t = {}.setdelegate(d)
print(t.anything + "\n") // expect: got anything
