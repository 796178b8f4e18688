// _cmp drives < > <= >= and <=> on instances and delegated tables.
class Comparable {
    constructor(n) { name = n }
    function _cmp(other) { if (name < other.name) return -1; if (name > other.name) return 1; return 0 }
    name = null
}
local a = Comparable("Alberto"), b = Comparable("Wouter")
print((a > b ? "a>b" : "b>=a") + "\n") // expect: b>=a
print((a < b) + " " + (a <= b) + " " + (a >= b) + "\n") // expect: true true false
print(((a <=> b) < 0) + "\n") // expect: true
local comparable = { _cmp = function(other) { return rank <=> other.rank } }
local x = { rank = 2 }.setdelegate(comparable)
local y = { rank = 1 }.setdelegate(comparable)
print((x > y) + "\n") // expect: true
local arr = [Comparable("c"), Comparable("a"), Comparable("b")]
arr.sort()
print(arr[0].name + arr[1].name + arr[2].name + "\n") // expect: abc
