// A lookup through a chain of 100000 delegates walks it without nesting a call per delegate (it overflowed
// the C stack); slots, _get and default methods are found in the order they were: the slots down the
// chain first, then from the innermost up each delegate's _get and default methods.
local head = {}, bottom = head
for (local i = 0; i < 100000; i++) { local next = {}; bottom.setdelegate(next); bottom = next }
bottom.deep <- "bottom slot"
print(head.deep + " " + head.len() + " " + ("deep" in head) + " " + ("nothere" in head) + "\n") // expect: bottom slot 0 false false
try { print(head.missing) } catch (e) { print(e + "\n") } // expect: the index 'missing' does not exist
bottom.setdelegate({ function _get(k) { return "bottom's _get: " + k } })
print(head.missing + "\n") // expect: bottom's _get: missing
head.setdelegate({ function _get(k) { return "head's _get: " + k } })
print(head.missing + " " + head.len() + "\n") // expect: head's _get: missing 0
