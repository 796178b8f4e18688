// escape puts backslashes before characters that need them.
print(escape("a\tb\n") + "\n")      // expect: a\tb\n
print(escape("say \"hi\"") + "\n")  // expect: say \"hi\"
print(escape("back\\slash") + "\n") // expect: back\\slash
print(escape("it's") + "\n")        // expect: it\'s
print(escape("\x01") + "\n")        // expect: \x01
print(escape("plain") + "\n")       // expect: plain
