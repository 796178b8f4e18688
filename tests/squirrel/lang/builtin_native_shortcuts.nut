// Conversions and lengths called as methods, borrowed, bound and at the nesting limit: the same results and
// errors however the engine runs them.
local f = 5.75, tests = [
    @() f.tointeger(), @() (-5.75).tointeger(), @() true.tointeger(), @() (7).tofloat(), @() typeof (7).tofloat(),
    @() (0.1).tofloat(), @() "cartridge".len(), @() [1, 2, 3].len(), @() { a = 1, b = 2 }.len(), @() "".len(),
    @() (1).tointeger(2), @() "ab".len(1), @() "ab".len.call([1, 2, 3]), @() [].len.call("abc"),
    @() (1).tofloat.call("x"), @() [1].len.bindenv([1, 2, 3, 4])(), @() (2).tointeger.call(null),
    @() {}.len.call({ x = 1 }), @() (3.5).tointeger.call(8.25)
]
foreach (i, t in tests) {
    try { print(i + ": " + t() + "\n") } catch (e) { print(i + ": " + e + "\n") }
}
// At the native nesting limit a conversion is one native too many, as any native there is.
local depth = 0
function down(n) { depth = n; "x".len(); (1.5).tointeger(); return down.call(this, n + 1) }
try { down(0) } catch (e) { print("depth " + depth + ": " + e + "\n") }
// expect: 0: 5
// expect: 1: -5
// expect: 2: 1
// expect: 3: 7
// expect: 4: float
// expect: 5: 0.1
// expect: 6: 9
// expect: 7: 3
// expect: 8: 2
// expect: 9: 0
// expect: 10: wrong number of parameters
// expect: 11: wrong number of parameters
// expect: 12: parameter 0 has an invalid type 'array' ; expected: 'string'
// expect: 13: parameter 0 has an invalid type 'string' ; expected: 'array'
// expect: 14: parameter 0 has an invalid type 'string' ; expected: 'integer|float|bool'
// expect: 15: parameter 1 has an invalid type 'array' ; expected: 'table|class|instance'
// expect: 16: parameter 0 has an invalid type 'null' ; expected: 'integer|float|bool'
// expect: 17: 1
// expect: 18: 8
// expect: depth 49: Native stack overflow
