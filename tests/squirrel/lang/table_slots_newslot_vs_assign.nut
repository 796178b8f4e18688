// <- creates a slot; = only assigns an existing one.
local a = {}
a.newslot <- 1234
a[1] <- "I'm the value of the new slot"
print(a.newslot + " " + a[1] + "\n") // expect: 1234 I'm the value of the new slot
a.newslot <- 5
a.newslot = 6
print(a.newslot + "\n") // expect: 6
a.missing = 1
// expect runtime error: the index 'missing' does not exist
