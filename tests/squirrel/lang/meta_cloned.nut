// _cloned runs on the copy with the original as argument.
class Counted {
    id = 0
    function _cloned(orig) { id = orig.id + 1; ::print("cloned from " + orig.id + "\n") }
}
local a = Counted()
local b = clone a   // expect: cloned from 0
local c = clone b   // expect: cloned from 1
print(c.id + "\n")  // expect: 2
