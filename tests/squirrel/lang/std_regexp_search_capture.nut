// regexp: search, capture and match, as in the library's own examples.
local ex = regexp(@"(\d+) ([a-zA-Z]+)(\p)")
local string = "stuff 123 Test;"
local res = ex.capture(string)
foreach (i, val in res) print(format("match number[%02d] %s\n", i, string.slice(val.begin, val.end)))
// expect: match number[00] 123 Test;
// expect: match number[01] 123
// expect: match number[02] Test
// expect: match number[03] ;
local ex2 = regexp("[a-zA-Z]+")
local s2 = "123 Test;"
local r2 = ex2.search(s2)
print(s2.slice(r2.begin, r2.end) + "\n") // expect: Test
print(r2.begin + " " + r2.end + "\n")     // expect: 4 8
print(ex2.search("12345") + "\n")         // expect: (null : 0x(nil))
print(ex2.capture("12345") + "\n")        // expect: (null : 0x(nil))
local r3 = ex2.search("ab cd", 2)
print(r3.begin + "\n")                    // expect: 3
print(regexp("^\\d+$").match("12345") + " " + regexp("^\\d+$").match("123a") + "\n") // expect: true false
print(regexp("ab*c").match("abbbc") + " " + regexp("ab*c").match("xabc") + "\n")     // expect: true false
print(typeof ex + "\n") // expect: regexp
