// if/else chains and dangling else.
function sign(n) {
    if (n > 0) return "pos"
    else if (n < 0) return "neg"
    else return "zero"
}
print(sign(3) + sign(-1) + sign(0) + "\n") // expect: posnegzero
if (1) if (0) print("a\n"); else print("b\n") // expect: b
