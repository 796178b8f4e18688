// Base library and default delegates as the reference has them: parameter errors name the expected
// types, extend and sort return nothing, setroot returns the closure, assert takes one argument,
// handlers that are not functions are ignored, and the reference's own spellings in error texts.
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() [1].map(1)) // expect: error: parameter 1 has an invalid type 'integer' ; expected: 'function|function'
__t(@() "abc".slice("1")) // expect: error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'
__t(@() {}.setdelegate(1)) // expect: error: parameter 1 has an invalid type 'integer' ; expected: 'null|table'
__t(@() [1, 2].extend([3])) // expect: null
__t(@() [2, 1].sort()) // expect: null
__t(@() [2, 1].sort(@(a, b) null)) // expect: error: numeric value expected as return value of the compare function
__t(@() [1, 2].remove(2)) // expect: error: idx out of range
__t(@() [].top()) // expect: error: top() on a empty array
__t(@() {}.rawget("x")) // expect: error: the index doesn't exist
__t(@() (function(){}).setroot({}) != null) // expect: true
__t(@() assert(0, "msg")) // expect: error: wrong number of parameters
__t(@() seterrorhandler(1)) // expect: null
__t(@() setroottable(1)) // expect: error: ivalid type
__t(@() setconsttable(1)) // expect: error: ivalid type, expected table
__t(@() (function(...){}).getinfos().parameters.len()) // expect: 3
__t(@() print.getinfos().typecheck) // expect: null
__t(@() date(0, 'x').year) // expect: 1970
