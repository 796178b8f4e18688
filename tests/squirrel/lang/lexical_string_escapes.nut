// Escape sequences in ordinary strings.
print("a\tb" + "\n")          // expect: a	b
print("q\"q" + "\n")          // expect: q"q
print("s\'s" + "\n")          // expect: s's
print("back\\slash" + "\n")   // expect: back\slash
print("\x41\x42C" + "\n")     // expect: ABC
print("\u0041" + "\n")        // expect: A
print("ab\0cd".len() + "\n")  // expect: 5
print("\a\b\v\f\r".len() + "\n") // expect: 5
print("\r"[0] + "\n")         // expect: 13
print("\v"[0] + "\n")         // expect: 11
