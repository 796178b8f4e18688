// All three comment forms are white space.
# a shell-style comment
/* a block
   comment print("no") */
print("one" /* inline */ + "\n") // expect: one
#!not a shebang, just a comment
print("two\n") # trailing
// expect: two
