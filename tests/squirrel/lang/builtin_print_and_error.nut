// print writes to stdout without a newline; error writes to stderr.
print("a"); print("b"); print("\n") // expect: ab
error("to stderr\n")
print(1); print(2.5); print(true); print(null); print("\n") // expect: 12.5true(null : 0x(nil))
