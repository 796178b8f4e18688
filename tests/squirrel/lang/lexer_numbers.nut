// Numbers as Squirrel 3.1 reads them.
print(0x + " " + 08 + " " + 017 + " " + 1.5.5 + " " + 1e2 + " " + 0xff + "\n")
// expect: 0 8 15 1.5 100 255
