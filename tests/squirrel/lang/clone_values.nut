// clone takes tables, arrays and instances only.
print(clone { a = 1 }.a + "\n")
// expect runtime error: cloning a integer
