// split drops an empty last piece and reads the text up to its first zero byte; escape writes
// unprintable bytes as signed hex and cuts a hex escape that does not fit four times the text's
// length (the reference leaves stale memory in the rest of that room; ours leaves zero bytes).
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() split("", ",").len()) // expect: 0
__t(@() split("a,b,", ",").len()) // expect: 2
__t(@() split(",,", ",").len()) // expect: 2
__t(@() split("a\x00b,c", ",").len()) // expect: 1
__t(@() split("abc", "")) // expect: error: empty separators string
__t(@() escape("a\"\n\x01\xff'")) // expect: a\"\x0a\x01\xffffffff\'
__t(@() escape("\\ok")) // expect: \\ok
__t(@() escape("\n").len()) // expect: 4
__t(@() format("%d %s", 1)) // expect: error: not enough paramters for the given format string
__t(@() format("%100d", 1)) // expect: error: width format too long
__t(@() format("%.99f", 1.0).len()) // expect: 101
__t(@() format("%s|", "a\x00b")) // expect: a|
