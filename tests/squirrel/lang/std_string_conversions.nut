// String to number conversions follow the reference: a '.' or (below base 14) an 'e' anywhere makes
// the text a float, else it is read as an integer in the base; text with no leading digits is an error.
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() "1e3".tointeger()) // expect: 1000
__t(@() "0x10".tofloat()) // expect: 0
__t(@() "0x10".tointeger(16)) // expect: 16
__t(@() "56f0791e".tointeger(16)) // expect: 1458600222
__t(@() "10".tointeger(2.5)) // expect: 2
__t(@() "10".tointeger(37)) // expect: 0
__t(@() "12ab".tointeger()) // expect: 12
__t(@() "1.5".tointeger()) // expect: 1
__t(@() "".tointeger()) // expect: error: cannot convert the string
__t(@() "-".tofloat()) // expect: error: cannot convert the string
__t(@() "nan".tofloat()) // expect: error: cannot convert the string
__t(@() "inf".tofloat()) // expect: error: cannot convert the string
__t(@() "-0".tofloat()) // expect: 0
__t(@() "99999999999999999999".tofloat()) // expect: 9.22337e+18
__t(@() "ab".tointeger(10, 1)) // expect: error: cannot convert the string
__t(@() "12".tointeger(-1)) // expect: 0
