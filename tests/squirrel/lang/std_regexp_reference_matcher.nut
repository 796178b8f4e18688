// The regexp matcher does not backtrack: a repetition stops where the node after it first matches.
// Stacked and leading repetition signs are literal characters, a start outside the string finds
// nothing, and the texts of compile errors are the reference's. (The reference crashes on an empty
// pattern; ours reports "letter expected".)
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() regexp(".*b").match("11bb")) // expect: false
__t(@() (function(){local r = regexp(".*b").search("11bb"); return r.begin + "-" + r.end})()) // expect: 0-3
__t(@() regexp("a*ab").search("aaab") == null) // expect: false
__t(@() regexp("a*?").search("a?").end) // expect: 2
__t(@() regexp("*a").match("*a")) // expect: true
__t(@() (function(){local c = regexp("(a)(b)?").capture("xa"); return c.len() + " " + c[1].begin + " " + c[2].begin + "-" + c[2].end})()) // expect: 3 1 0-0
__t(@() (function(){local c = regexp("(a|bc)+").capture("abcbca"); return c[0].end + " " + c[1].begin + "-" + c[1].end})()) // expect: 6 0-1
__t(@() regexp("\\bab").search("xaby ab") == null) // expect: true
__t(@() regexp("a*").search("")) // expect: null
__t(@() regexp("\\d+").search("a1 b22", 7)) // expect: null
__t(@() regexp("(ab")) // expect: error: expected paren
__t(@() regexp("ab)")) // expect: error: unexpected character
__t(@() regexp("a{,3}")) // expect: error: number expected
__t(@() regexp("a{3")) // expect: error: , or } expected
__t(@() regexp("[a-")) // expect: error: invalid range
__t(@() regexp("a**")) // expect: error: unexpected character
__t(@() regexp("\t")) // expect: error: letter expected
__t(@() regexp("a{2,1}").match("aa")) // expect: false
__t(@() regexp("")) // expect: error: letter expected
