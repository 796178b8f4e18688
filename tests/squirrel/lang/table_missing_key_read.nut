// Reading a missing key is an error naming the key.
local t = { a = 1 }
print(t.a + "\n") // expect: 1
print(t.b)
// expect runtime error: the index 'b' does not exist
