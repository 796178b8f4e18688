// Assigning an undeclared global with = is an error; <- creates it.
ok <- 1
print(ok + "\n") // expect: 1
notdeclared = 5
// expect runtime error: the index 'notdeclared' does not exist
