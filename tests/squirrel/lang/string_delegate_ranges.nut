// The string delegate: negative indexes, C string order for <=>, find up to the first zero byte,
// slice and case changes over an optional range.
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() "abc"[-1]) // expect: 99
__t(@() "abc"[-4]) // expect: error: the index '-4' does not exist
__t(@() "a" <=> "ab") // expect: -98
__t(@() "a\x00b" <=> "a\x00c") // expect: 0
__t(@() "a\x00b".find("b")) // expect: null
__t(@() "abc".find("", 3)) // expect: null
__t(@() "abc".find("c", 1.5)) // expect: 2
__t(@() "".find("")) // expect: null
__t(@() "abc".slice()) // expect: abc
__t(@() "abc".slice(2, 1)) // expect: error: wrong indexes
__t(@() "abc".slice(-4)) // expect: error: slice out of range
__t(@() "aBcDeF".toupper(1, 3)) // expect: aBCDeF
__t(@() "ABCDEF".tolower(-2)) // expect: ABCDef
__t(@() "ABCDEF".tolower(1, 10)) // expect: error: slice out of range
__t(@() [1, 2, 3].slice().len()) // expect: 3
__t(@() [1, 2, 3].slice(2, 1)) // expect: error: wrong indexes
