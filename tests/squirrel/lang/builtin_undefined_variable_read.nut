// Reading an unknown identifier is an error.
print(nosuchthing)
// expect runtime error: the index 'nosuchthing' does not exist
