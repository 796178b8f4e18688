// Alternation, groups, classes, repetition counts and the predefined classes.
function m(p, s) { local r = regexp(p).search(s); return r == null ? "-" : s.slice(r.begin, r.end) }
print(m("cat|dog", "hotdog") + "\n")          // expect: dog
print(m("(?:ab)+", "xxababab!") + "\n")       // expect: ababab
print(m("a{3}", "aaaaa") + "\n")              // expect: aaa
print(m("a{2,}", "baaaa") + "\n")             // expect: aaaa
print(m("a{1,2}", "aaaa") + "\n")             // expect: aa
print(m("[^0-9]+", "123abc456") + "\n")       // expect: abc
print(m("\\w+", "  hello_1 ") + "\n")         // expect: hello_1
print(m("\\s\\S", "ab cd") + "\n")            // expect:  c
print(m("\\x+", "zz0fAq") + "\n")             // expect: 0fA
print(m("colou?r", "my color") + "\n")        // expect: color
print(m("a.c", "abc") + "\n")                 // expect: abc
print(m("\\bis\\b", "this is") + "\n")        // expect: -
// (\b marks a change between space and non-space after the position, so "is" inside "this" fails it)
print(m("\\.", "a.b") + "\n")                 // expect: .
print(m("x*", "abc") + "|\n")                 // expect: |
print(m("end$", "the end") + "\n")            // expect: end
print(m("^the", "not the") + "\n")            // expect: -
print(regexp("(a)(b)?(c)").subexpcount() + "\n") // expect: 4
local r = "none"
try { regexp("(unclosed") } catch (e) { r = "error" }
print(r + "\n") // expect: error
try { regexp("[z-a]") } catch (e) { r = "range error" }
print(r + "\n") // expect: range error
