// Indexing past the end is an error naming the index.
local a = [1, 2, 3]
print(a[2] + "\n") // expect: 3
print(a[3])
// expect runtime error: the index '3' does not exist
