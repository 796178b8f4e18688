// Long strings stay interned however they are built, strings that differ in a single byte stay apart,
// and concatenation formats every operand type.
local function build(n, c) { local s = ""; for (local i = 0; i < n; i++) s += c; return s }
local long = build(1000, "x")
local halves = build(500, "x") + build(500, "x")
local t = {}
t[long] <- "found"
print((long == halves) + " " + t[halves] + " " + (halves in t) + "\n") // expect: true found true

// Every way of splitting a string into two pieces gives the same interned string, whether the left
// piece is a string or a number (lengths around the 8-byte words the hash works in).
local splits = true
foreach (n in [7, 8, 9, 15, 16, 17, 100]) {
    local whole = "", seen = {}
    for (local i = 0; i < n; i++) whole += (i % 10).tostring()
    seen[whole] <- n
    seen["7" + whole] <- -n
    for (local i = 0; i <= n; i++) splits = splits && seen[whole.slice(0, i) + whole.slice(i)] == n
    splits = splits && seen[7 + whole] == -n && seen[(7 + whole.slice(0, n / 2)) + whole.slice(n / 2)] == -n
}
print(splits + "\n") // expect: true

// Same length, one byte changed at every position: each must be its own key.
local keys = {}
for (local i = 0; i < 1000; i += 7) keys[long.slice(0, i) + "y" + long.slice(i + 1)] <- i
local ok = keys.len() == 143
for (local i = 0; i < 1000; i += 7) ok = ok && keys[long.slice(0, i) + "y" + long.slice(i + 1)] == i
print(ok + " " + (long in keys) + "\n") // expect: true false

// Strings released and built again are found again.
keys = null
local again = build(1000, "x").slice(0, 3) + "y" + long.slice(4)
print(again.len() + " " + (again == long.slice(0, 3) + "y" + long.slice(4)) + "\n") // expect: 1000 true

class Named { function _tostring() { return "<named>" } }
print("i" + (-9223372036854775807 - 1) + " " + 0 + -5 + "\n")     // expect: i-9223372036854775808 0-5
print(true + "|" + false + "|" + null + "|" + 2.5 + "|" + 1e20 + "\n") // expect: true|false|(null : 0x(nil))|2.5|1e+20
print("" + Named() + Named() + "\n")                             // expect: <named><named>
print(("" + {}).slice(0, 9) + "|" + ("" + "").len() + "\n")      // expect: (table : |0
