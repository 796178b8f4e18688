// rand follows the C library's sequence (srand(1) unless seeded), and abs works on the integer cut to
// 32 bits, as the reference's do.
function __t(f) { try { local r = f(); print((r == null ? "null" : r) + "\n") } catch (e) print("error: " + e + "\n") }
__t(@() rand()) // expect: 1804289383
__t(@() (function(){srand(42); return rand() + " " + rand()})()) // expect: 71876166 708592740
__t(@() abs(-2147483648)) // expect: -2147483648
__t(@() abs(0x7fffffffffffffff)) // expect: 1
__t(@() abs(-5)) // expect: 5
