// blob and file streams as the reference has them: resize never lengthens a blob, seek answers 0 or
// -1 instead of raising, eos is 1 or null, a float index is cut, a clone starts at position 0, and
// writen on a file opened for reading writes nothing without an error. (The reference crashes on a
// negative resize or readblob size; ours raises "negative size".)
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() (function(){local b = blob(4); b.resize(10); return b.len()})()) // expect: 4
__t(@() (function(){local b = blob(4); b.seek(3); b.resize(2); return b.len() + " " + b.tell()})()) // expect: 2 2
__t(@() (function(){local b = blob(4); return b.seek(5) + " " + b.seek(-1, 'e') + " " + b.tell()})()) // expect: -1 0 3
__t(@() blob(4).seek(0, 'z')) // expect: error: invalid origin
__t(@() blob(4).eos()) // expect: null
__t(@() blob(0).eos()) // expect: 1
__t(@() (function(){local b = blob(4); b[1.5] = 7; return b[1]})()) // expect: 7
__t(@() blob(4)["x"]) // expect: error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'
__t(@() (function(){local b = blob(4); b.seek(2); return (clone b).tell()})()) // expect: 0
__t(@() blob(4).readblob(0)) // expect: error: no data left to read
__t(@() blob(4).writeblob(stdout)) // expect: error: invalid parameter
__t(@() swap2(0x8000) + " " + swap4(-2)) // expect: -8388480 4278190079
__t(@() blob.getbase() == stream) // expect: true
__t(@() file("t.txt", "q")) // expect: error: cannot open file
__t(@() file("t.txt", "w", 1)) // expect: error: wrong number of parameters
__t(@() typeof file("t.txt", "w")) // expect: file
__t(@() (function(){local f = file("t.txt", "w"); f.writen(1, 'i'); return f.eos()})()) // expect: 1
__t(@() (function(){local f = file("t.txt", "r"); f.writen(66, 'b'); return f.len()})()) // expect: 4
__t(@() blob(4).resize(-1)) // expect: error: negative size
__t(@() blob(-1, 5).len()) // expect: 0
// a size no memory can hold is refused as such, not as a negative size (the reference crashes there)
__t(@() blob(0x7fffffffffffffff)) // expect: error: out of memory
__t(@() blob(4).resize(0x7fffffffffffffff)) // expect: error: out of memory
