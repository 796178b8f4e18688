// escape puts backslashes before characters that need them and writes control bytes in hex.
print(escape("a\tb\n") + "\n")      // expect: a\x09b\x0a
print(escape("say \"hi\"") + "\n")  // expect: say \"hi\"
print(escape("back\\slash") + "\n") // expect: back\\slash
print(escape("it's") + "\n")        // expect: it\'s
print(escape("a\x01") + "\n")       // expect: a\x01
print(escape("plain") + "\n")       // expect: plain
