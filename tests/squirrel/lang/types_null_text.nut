// null turned into text (print, concatenation, tostring) reads as the reference prints it: an
// object with a null pointer. Strip functions and escape work on the text's bytes as the reference's.
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() "" + null) // expect: (null : 0x(nil))
__t(@() "x" + null + "y") // expect: x(null : 0x(nil))y
__t(@() [null].reduce(@(a, b) a)) // expect: null
__t(@() lstrip(" \x00 b ").len()) // expect: 0
__t(@() strip("a\x00 b ").len()) // expect: 4
