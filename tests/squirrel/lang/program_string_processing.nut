// String handling: reversal, palindromes, case changes, character arithmetic.
function reverse(s) { local out = ""; for (local i = s.len() - 1; i >= 0; i--) out += s[i].tochar(); return out }
print(reverse("squirrel") + "\n") // expect: lerriuqs
function isPalindrome(s) { local t = s.tolower(); return t == reverse(t) }
print(isPalindrome("Level") + " " + isPalindrome("Squirrel") + "\n") // expect: true false
function caesar(s, k) {
    local out = ""
    foreach (c in s) {
        if (c >= 'a' && c <= 'z') out += ((c - 'a' + k) % 26 + 'a').tochar()
        else out += c.tochar()
    }
    return out
}
print(caesar("hello, world", 3) + "\n") // expect: khoor, zruog
local csv = "name;age;city"
local parts = split(csv, ";")
print(parts[2].toupper() + " " + parts.len() + "\n") // expect: CITY 3
local idx = [], pos = 0, hay = "abcabcabc"
while ((pos = hay.find("bc", pos)) != null) { idx.append(pos); pos++ }
foreach (i in idx) print(i + " ")
print("\n") // expect: 1 4 7 
print(("x" + 1 + 2) + " " + (1 + 2 + "x") + "\n") // expect: x12 3x
